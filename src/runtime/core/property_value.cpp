/*
 * Reads a property value as the type asked for; on a mismatch get_if gives null and a neutral
 * value is returned instead of an exception.
 */
#include "runtime/core/property_value.h"

namespace rt {

std::int32_t PropertyValue::AsInt() const {
  const auto* v = std::get_if<std::int32_t>(&storage_);
  return v ? *v : 0;
}

const std::string& PropertyValue::AsText() const {
  static const std::string kEmpty;  // immutable, shared by every non-text value
  const auto* v = std::get_if<std::string>(&storage_);
  return v ? *v : kEmpty;
}

std::span<const std::uint8_t> PropertyValue::AsBytes() const {
  // The span points into this value's storage, so it must not outlive it.
  if (const auto* b = std::get_if<Bytes>(&storage_)) return *b;
  if (const auto* t = std::get_if<std::string>(&storage_)) {
    return {reinterpret_cast<const std::uint8_t*>(t->data()), t->size()};
  }
  return {};
}

}  // namespace rt
