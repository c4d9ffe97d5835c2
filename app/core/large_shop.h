#pragma once

#include <QtGlobal>

// From this many entries a pass over a shop's entries holds the window's thread for tens of
// milliseconds: screens make such passes on a worker. Tests lower it to take that way with a
// small shop.
namespace large_shop {

bool readsAside(qsizetype entries);

// Sets the mark for its lifetime, then puts back the one it found: overrides nest (a fixture's,
// then one test's).
class ReadsAsideFrom {
public:
    explicit ReadsAsideFrom(qsizetype entries);
    ~ReadsAsideFrom();
    ReadsAsideFrom(const ReadsAsideFrom&) = delete;
    ReadsAsideFrom& operator=(const ReadsAsideFrom&) = delete;

private:
    qsizetype previous_;
};

}  // namespace large_shop
