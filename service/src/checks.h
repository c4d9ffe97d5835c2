#pragma once

#include "service.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace svc {

// ---- Request bodies, before any route reads them ----

// A request a signed-in session does not make (sign-in, legal texts, or one without a token) carries
// at most this body.
constexpr std::size_t kMaxPublicBodyBytes = 16 * 1024;

// The most values (each text, number, bool, null, list and object counts one) a JSON body to
// `path` (after "/api/app") may hold: the largest record the path takes, with a margin.
std::size_t jsonValueLimit(std::string_view path);

enum class BodyScan { Ok, Invalid, TooDeep, TooManyValues };
// Reads a JSON body once without building it: whether it is JSON, nests at most `maxDepth` deep
// and holds at most `maxValues` values. Stops at the first value past a bound.
BodyScan scanJsonBody(std::string_view text, int maxDepth, std::size_t maxValues);

// Type checks of request bodies; each refuses with 400 and a message naming the key.
void expectText(const json& body, const char* key, bool required = false);
void expectNumber(const json& body, const char* key, bool required = false);
void expectBool(const json& body, const char* key);
void expectObject(const json& body, const char* key);
// A list (or null); with `objects`, every element must be an object.
void expectList(const json& body, const char* key, bool objects);
void expectOneOf(const json& body, const char* key, std::initializer_list<const char*> values, bool required = false);
// A non-empty text after trimming.
std::string requireText(const json& body, const char* key, const std::string& message);
// A 10-digit mobile number.
std::string requirePhone(const json& body, const char* key = "phone");
// Text of a key, "" when missing or not text.
std::string textOf(const json& body, const char* key);
double numberOf(const json& body, const char* key, double fallback = 0);

}  // namespace svc
