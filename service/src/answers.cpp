#include "answers.h"

#include "pdf.h"
#include "readable.h"
#include "util.h"

#include <iostream>

namespace svc {

namespace {

std::string dump(const json& value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string envelopeText(bool success, const std::string& message, json data, const json& pagination,
                         const std::string& code)
{
    json envelope = {{"success", success},
                     {"message", message},
                     {"data", std::move(data)},
                     {"code", code.empty() ? json(nullptr) : json(code)},
                     {"pagination", pagination}};
    return dump(envelope);
}

// A list answer: the envelope with a placeholder under the list's key, then the stored record
// texts in its place, those that cannot be read left out (the page stays where it was cut). Only
// fixed texts of this service share the envelope, so the placeholder cannot occur anywhere else in it.
std::string listText(const Ctx& ctx, json data)
{
    static const std::string placeholder = "\x01list\x01";
    data[ctx.rawListKey] = placeholder;
    const std::string text = envelopeText(true, ctx.message, std::move(data), ctx.pagination, {});
    const std::string slot = dump(json(placeholder));
    const std::size_t at = text.find(slot);
    std::vector<const std::string*> items;
    items.reserve(ctx.rawList.size());
    // Written once into a buffer of its final size: a page is tens of kilobytes.
    std::size_t size = text.size() - slot.size() + 2 + ctx.rawList.size();
    for (const std::string& item : ctx.rawList) {
        if (readableText(ctx.rawListKind, item)) {
            items.push_back(&item);
            size += item.size();
        }
    }
    std::string answer;
    answer.reserve(size);
    answer.append(text, 0, at);
    answer += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            answer += ',';
        }
        answer += *items[i];
    }
    answer += ']';
    answer.append(text, at + slot.size());
    return answer;
}

}  // namespace

const std::string kJsonType = "application/json; charset=utf-8";

void sendText(httplib::Response& res, int status, std::string text)
{
    res.status = status;
    res.set_content(std::move(text), kJsonType);
}

void sendEnvelope(httplib::Response& res, int status, bool success, const std::string& message, const json& data,
                  const json& pagination, const std::string& code)
{
    sendText(res, status, envelopeText(success, message, data, pagination, code));
}

// The JSON text of a handler's answer.
std::string answerText(const Ctx& ctx, json data)
{
    if (!ctx.pagination.is_null() && data.is_object()) {
        data["pagination"] = ctx.pagination;
    }
    if (!ctx.rawListKey.empty()) {
        return listText(ctx, std::move(data));
    }
    return envelopeText(true, ctx.message, std::move(data), ctx.pagination, {});
}

// A render is given up when its client has gone or the service is stopping: nobody would receive it.
void sendDownload(httplib::Response& res, const Ctx& ctx)
{
    struct AbandonCheck {
        explicit AbandonCheck(EventHub& hub)
        {
            pdf::setAbandonCheck([&hub] { return hub.stopped() || HttpServer::clientGone(); });
        }
        ~AbandonCheck() { pdf::setAbandonCheck(nullptr); }
    } check(ctx.service.hub());
    try {
        Download download = ctx.render();
        res.status = 200;
        if (download.next) {
            // Written as it is made: the answer is never whole in memory.
            res.set_chunked_content_provider(download.contentType,
                                             [next = std::move(download.next)](std::size_t, httplib::DataSink& sink) {
                                                 std::string part;
                                                 const bool more = next(part);
                                                 if (!part.empty() && !sink.write(part.data(), part.size())) {
                                                     return false;
                                                 }
                                                 if (!more) {
                                                     sink.done();
                                                 }
                                                 return true;
                                             });
        } else {
            res.set_content(std::move(download.body), download.contentType);
        }
    } catch (const ApiError& e) {
        sendEnvelope(res, e.status, false, e.what(), nullptr, nullptr, e.code);
    } catch (const pdf::TooLong&) {
        sendEnvelope(res, 422, false,
                     "This document is too long to print (more than " + std::to_string(pdf::kMaxPages) + " pages or " +
                         std::to_string(pdf::kMaxLines) + " lines).",
                     nullptr, nullptr, "DOCUMENT_TOO_LONG");
    } catch (const pdf::Abandoned&) {
        HttpServer::closeAfterAnswer();
        sendEnvelope(res, 503, false, "The service is stopping.", nullptr, nullptr, "STOPPING");
    } catch (const std::exception& e) {
        logLine(std::clog, "error: rendering " + ctx.req.method + ' ' + ctx.req.path + ": " + e.what());
        sendEnvelope(res, 500, false, "Something went wrong on the service.", nullptr, nullptr, "INTERNAL");
    }
}

}  // namespace svc
