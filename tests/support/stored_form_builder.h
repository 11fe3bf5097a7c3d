// Builds controls' stored forms field by field, so a test says exactly what a stream holds:
// little-endian i32 values and blocks of an i32 length followed by their bytes.
//
// Derive with the deriving type as Self to add steps of your own that chain with these
// (struct MyForm : StoredFormWriter<MyForm> { MyForm& Header(); }), or use StoredForm.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/core/property_value.h"

namespace testing_support {

template <class Self>
struct StoredFormWriter {
  rt::Bytes bytes;

  // Any value that fits 32 bits, signed or not, as its low 32 bits.
  Self& I32(std::int64_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    return static_cast<Self&>(*this);
  }
  Self& Block(std::span<const std::uint8_t> b) {
    I32(static_cast<std::int64_t>(b.size()));
    bytes.insert(bytes.end(), b.begin(), b.end());
    return static_cast<Self&>(*this);
  }
  Self& Block(std::string_view s) {
    I32(static_cast<std::int64_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return static_cast<Self&>(*this);
  }
};

struct StoredForm : StoredFormWriter<StoredForm> {};

}  // namespace testing_support
