#pragma once

#include "service.h"

#include <initializer_list>
#include <string>

namespace svc {

// Type checks of request bodies; each refuses with 400 and a message naming the key.
void expectText(const json& body, const char* key, bool required = false);
void expectNumber(const json& body, const char* key, bool required = false);
void expectBool(const json& body, const char* key);
void expectObject(const json& body, const char* key);
// A list (or null); with `objects`, every element must be an object.
void expectList(const json& body, const char* key, bool objects);
void expectOneOf(const json& body, const char* key, std::initializer_list<const char*> values,
                 bool required = false);
// A non-empty text after trimming.
std::string requireText(const json& body, const char* key, const std::string& message);
// A 10-digit mobile number.
std::string requirePhone(const json& body, const char* key = "phone");
// Text of a key, "" when missing or not text.
std::string textOf(const json& body, const char* key);
double numberOf(const json& body, const char* key, double fallback = 0);

}  // namespace svc
