#pragma once

#include "service.h"

namespace svc {

// The demo shop's owner signs in with this phone.
inline constexpr const char* kDemoPhone = "9876500001";
// A second shop whose active reports other shops' registry checks find.
inline constexpr const char* kSecondShopPhone = "9876500002";
inline constexpr const char* kRegistryPhone = "9000011111";
inline constexpr const char* kRegistryAadhaar = "123412341234";
// The shop that --seed-large fills.
inline constexpr const char* kLargeShopPhone = "9876500009";

// Creates the demo shops through the running service (skipped when they exist).
void seedDemo(Service& service);
// A shop with `customers` customers, ten ledger entries each, and bills, products and payments in
// proportion (skipped when it exists).
void seedLarge(Service& service, int customers);

}  // namespace svc
