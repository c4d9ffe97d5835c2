#pragma once

namespace testing_support {

// The local service program built beside the tests. Its path sits in one generated file per test
// binary (declared with SERVICE), so the tests' own objects are the same in every checkout and the
// compiler cache serves them.
const char* serviceBinary();

}  // namespace testing_support
