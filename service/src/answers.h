#pragma once

// The JSON answers of the routes: the envelope, a list page written from its stored texts, and the
// raw answers (PDF, CSV, search) made after the storage lock is let go.
#include "service.h"

#include <string>

namespace svc {

// With the charset named, the HTTP library leaves the answer uncompressed: on loopback its
// brotli compression (which Qt clients accept) costs far more time than it saves.
extern const std::string kJsonType;

void sendText(httplib::Response& res, int status, std::string text);
// The JSON text of a handler's answer.
std::string answerText(const Ctx& ctx, json data);
// A download's answer is raw bytes; only a failure to render it is an envelope.
void sendDownload(httplib::Response& res, const Ctx& ctx);

}  // namespace svc
