#include "checks.h"

#include <cmath>

namespace svc {

namespace {

const json* find(const json& body, const char* key)
{
    auto it = body.find(key);
    return it == body.end() ? nullptr : &*it;
}

[[noreturn]] void refuse(const char* key, const std::string& what)
{
    throw ApiError(400, std::string("\"") + key + "\" " + what, "VALIDATION");
}

}  // namespace

void expectText(const json& body, const char* key, bool required)
{
    const json* v = find(body, key);
    if ((!v || v->is_null()) && required) {
        refuse(key, "is required.");
    }
    if (v && !v->is_null() && !v->is_string()) {
        refuse(key, "must be text.");
    }
}

void expectNumber(const json& body, const char* key, bool required)
{
    const json* v = find(body, key);
    if ((!v || v->is_null()) && required) {
        refuse(key, "is required.");
    }
    if (v && !v->is_null() && (!v->is_number() || !std::isfinite(v->get<double>()))) {
        refuse(key, "must be a number.");
    }
}

void expectBool(const json& body, const char* key)
{
    const json* v = find(body, key);
    if (v && !v->is_null() && !v->is_boolean()) {
        refuse(key, "must be true or false.");
    }
}

void expectObject(const json& body, const char* key)
{
    const json* v = find(body, key);
    if (v && !v->is_null() && !v->is_object()) {
        refuse(key, "must be an object.");
    }
}

void expectList(const json& body, const char* key, bool objects)
{
    const json* v = find(body, key);
    if (!v || v->is_null()) {
        return;
    }
    if (!v->is_array()) {
        refuse(key, "must be a list.");
    }
    if (objects) {
        for (const auto& item : *v) {
            if (!item.is_object()) {
                refuse(key, "must hold only objects.");
            }
        }
    }
}

void expectOneOf(const json& body, const char* key, std::initializer_list<const char*> values, bool required)
{
    const json* v = find(body, key);
    if (!v || v->is_null()) {
        if (required) {
            refuse(key, "is required.");
        }
        return;
    }
    if (v->is_string()) {
        for (const char* allowed : values) {
            if (v->get<std::string>() == allowed) {
                return;
            }
        }
    }
    std::string list;
    for (const char* allowed : values) {
        list += list.empty() ? "" : ", ";
        list += allowed;
    }
    refuse(key, "must be one of: " + list + ".");
}

std::string requireText(const json& body, const char* key, const std::string& message)
{
    const json* v = find(body, key);
    if (v && !v->is_null() && !v->is_string()) {
        refuse(key, "must be text.");
    }
    std::string text = v && v->is_string() ? trim(v->get<std::string>()) : std::string();
    if (text.empty()) {
        throw ApiError(400, message, "VALIDATION");
    }
    return text;
}

std::string requirePhone(const json& body, const char* key)
{
    const json* v = find(body, key);
    std::string phone = v && v->is_string() ? trim(v->get<std::string>()) : std::string();
    if (phone.size() != 10 || !isDigits(phone)) {
        throw ApiError(400, "Enter a valid 10-digit mobile number.", "INVALID_PHONE");
    }
    return phone;
}

std::string textOf(const json& body, const char* key)
{
    const json* v = find(body, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

double numberOf(const json& body, const char* key, double fallback)
{
    const json* v = find(body, key);
    return v && v->is_number() ? v->get<double>() : fallback;
}

}  // namespace svc
