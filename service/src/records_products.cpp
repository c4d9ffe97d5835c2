// Products, their categories, stock movements and barcodes.
#include "checks.h"
#include "domain.h"
#include "fields.h"
#include "records.h"

#include <algorithm>
#include <cmath>

namespace svc::records {

namespace {

// Checks products and serves their categories, code lookup, stock changes and barcodes.
// prepareProduct fills in and checks a record before it is stored, and refuses a barcode another
// product of the shop has. The stock route is where movements are made: it stores the new count on
// the product, then inserts a movement with the count before and after. The stock report lists
// those movements, and removedProduct deletes them along with their product.
void checkProduct(Ctx&, const json& body)
{
    checkTexts(body,
               {"name", "category", "barcode", "sku", "hsnCode", "unit", "description", "batchNumber", "expiryDate",
                "imageUrl"});
    checkNumbers(body, {"price", "rate", "stock", "lowStockAlert", "gstRate", "purchasePrice"});
    expectBool(body, "trackStock");
}

void prepareProduct(Ctx& ctx, json& rec, const json*)
{
    rec["name"] = requireText(rec, "name", "Enter the product name.");
    if (!rec.contains("stock") || rec["stock"].is_null()) {
        rec["stock"] = 0;
    }
    // Stock may be below zero (sold before it was counted in), within the bound every stock has.
    checkNotNegative(rec, {"price", "rate", "lowStockAlert", "gstRate", "purchasePrice"});
    std::string expiry = textOf(rec, "expiryDate");
    // The length test keeps out longer forms that may parse as well: "2030-01-31" has 10
    // characters, "2030-01-31T00:00" has 16 and is refused.
    if (!expiry.empty() && (expiry.size() != 10 || !parseIsoMillis(expiry))) {
        throw ApiError(400, "The expiry date must be written as YYYY-MM-DD.", "VALIDATION");
    }
    std::string barcode = trim(textOf(rec, "barcode"));
    if (!barcode.empty()) {
        for (const auto& other : ctx.store.findWhere(ctx.shop, "products", "$.barcode", barcode)) {
            // The search also finds the stored copy of this very product, so its own id is passed
            // over; otherwise saving it again with the same barcode would be a conflict.
            if (other["_id"] != rec["_id"]) {
                throw ApiError(409, "Another product already uses this barcode.", "DUPLICATE_BARCODE");
            }
        }
    }
}

void removedProduct(Ctx& ctx, const json& rec)
{
    ctx.store.deleteWhere(ctx.shop, "movements", "$.product", rec["_id"].get<std::string>());
}

}  // namespace

const Kind& productsKind()
{
    static const Kind kind{"products", "product",      "Product", {},         checkProduct, prepareProduct,
                           nullptr,    removedProduct, "image",   "imageUrl", false,        false};
    return kind;
}

void registerProductRoutes(Service& service)
{
    service.route("GET", "/products/categories", Service::Access::Token, [](Ctx& ctx) -> json {
        json categories = defaultCategories();
        std::set<std::string> known;
        for (const auto& c : categories) {
            known.insert(toLower(c["name"].get<std::string>()));
        }
        for (const auto& p : ctx.store.all(ctx.shop, "products")) {
            std::string name = trim(textOf(p, "category"));
            // `insert` reports false for a name already seen, in lower case, so the first spelling
            // wins: after "Grocery", a product's " grocery " adds nothing. The default categories
            // were entered first and keep theirs.
            if (!name.empty() && known.insert(toLower(name)).second) {
                categories.push_back({{"name", name}});
            }
        }
        return {{"categories", categories}};
    });

    service.route("GET", "/products/stock-report", Service::Access::Token,
                  [](Ctx& ctx) { return listPage(ctx, "movements", "movements"); });

    // The pattern takes any characters, slashes too, since a code may contain them; the other
    // product routes stop at the next slash.
    service.route("GET", R"(/products/lookup/(.+))", Service::Access::Token, [](Ctx& ctx) -> json {
        std::string code = trim(ctx.match(1));
        // Read as unsigned char: as a signed char, a byte of a non-English letter (0x80 and up)
        // would be negative and pass for a control character.
        bool control = std::any_of(code.begin(), code.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
        if (code.empty() || code.size() > 64 || control) {
            throw ApiError(400, "Enter a product code of 1 to 64 characters.", "INVALID_CODE");
        }
        // Barcodes are searched before SKUs, so a code that is one product's barcode and another's
        // SKU finds the first.
        for (const char* path : {"$.barcode", "$.sku"}) {
            auto found = ctx.store.findWhere(ctx.shop, "products", path, code);
            if (!found.empty()) {
                return {{"product", found.front()}};
            }
        }
        throw ApiError(404, "No product matches this code.", "NOT_FOUND");
    });

    service.route("PATCH", R"(/products/([^/]+)/stock)", Service::Access::Token, [](Ctx& ctx) -> json {
        json product = load(ctx, productsKind(), ctx.match(1));
        const json& q = ctx.body.contains("quantity") ? ctx.body["quantity"] : json();
        // The type is tested first because `get<double>` throws on a text. The rest refuses 2.5, 0
        // and -4, and the upper bound keeps the cast to a 64-bit integer below within range.
        if (!q.is_number() || std::floor(q.get<double>()) != q.get<double>() || q.get<double>() <= 0 ||
            q.get<double>() > 1e9) {
            throw ApiError(400, "The quantity must be a whole number above 0.", "VALIDATION");
        }
        expectOneOf(ctx.body, "operation", {"add", "subtract"}, true);
        expectOneOf(ctx.body, "reason", {"purchase", "sale", "return", "damage", "adjustment", "other"});
        expectText(ctx.body, "note");
        checkField("note", ctx.body.value("note", json()));
        auto quantity = static_cast<std::int64_t>(q.get<double>());
        // Stock stays within ±10^12 (a stock stored larger before is read at that bound).
        constexpr double kMaxStock = 1e12;
        // Clamped while still a double, as casting one beyond the 64-bit range is undefined.
        auto previous = static_cast<std::int64_t>(std::clamp(numberOf(product, "stock"), -kMaxStock, kMaxStock));
        bool add = ctx.body["operation"] == "add";
        // Subtracting cannot take stock below zero: with 5 left, 8 is refused. Stock that is at -3
        // already refuses every subtraction, while adding 10 brings it to 7.
        if (!add && quantity > previous) {
            throw ApiError(400, "Not enough stock: only " + std::to_string(previous) + " left.", "INSUFFICIENT_STOCK");
        }
        std::int64_t next = add ? previous + quantity : previous - quantity;
        // Adding can pass the bound (10^12 plus 1), so the result is checked before the product or
        // the movement is written.
        if (auto problem = amountProblem("stock", json(static_cast<double>(next)), AmountRule::Rate)) {
            throw ApiError(400, *problem, "VALIDATION");
        }
        product["stock"] = next;
        product["updatedAt"] = laterUpdatedAt(product);
        ctx.store.updateRecord(ctx.shop, "products", product);
        // `quantity` is positive both ways and `type` gives the direction: adding 5 to 12 is
        // stored as "in", 5, 12, 17, and subtracting 5 as "out", 5, 12, 7.
        json movement = {{"_id", newId()},
                         {"product", product["_id"]},
                         {"productName", product.value("name", "")},
                         {"quantity", quantity},
                         {"type", add ? "in" : "out"},
                         {"previousStock", previous},
                         {"newStock", next},
                         {"reason", ctx.body.value("reason", json("adjustment"))},
                         {"note", ctx.body.value("note", json(""))},
                         {"createdAt", nowIso()}};
        // `value` falls back on its default only when the key is missing; a null that was sent
        // comes through and is replaced here.
        if (movement["reason"].is_null()) {
            movement["reason"] = "adjustment";
        }
        if (movement["note"].is_null()) {
            movement["note"] = "";
        }
        ctx.store.insertRecord(ctx.shop, "movements", movement);
        ctx.message = "Stock updated.";
        return {{"product", product}, {"movement", movement}};
    });

    // A product that has a barcode is returned as it is, so calling this again does not change a
    // code already in use.
    service.route("POST", R"(/products/([^/]+)/barcode)", Service::Access::Token, [](Ctx& ctx) -> json {
        json product = load(ctx, productsKind(), ctx.match(1));
        if (trim(textOf(product, "barcode")).empty()) {
            std::string code;
            // Draws again while any product of the shop has the code. "200" and 9 random digits
            // make 12, and the check digit brings it to the 13 of an EAN-13.
            do {
                std::string twelve = "200" + randomDigits(9);
                code = twelve + ean13CheckDigit(twelve);
            } while (!ctx.store.findWhere(ctx.shop, "products", "$.barcode", code).empty());
            product["barcode"] = code;
            product["updatedAt"] = nowIso();
            ctx.store.updateRecord(ctx.shop, "products", product);
        }
        return {{"product", product}};
    });
}

}  // namespace svc::records
