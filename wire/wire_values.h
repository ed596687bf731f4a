#pragma once
// Plain JSON <-> typed document values (see value.h), for the service's own functions that build
// or read documents: strings, booleans, null, integers (as decimal text), doubles, arrays and
// objects (as maps). Timestamps are not plain JSON: they are written with timestampField() and
// read back as their "YYYY-MM-DDTHH:MM:SS.ffffffZ" text. Pure functions.

#include <cstdint>
#include <string>

#include "base/json.h"

namespace troka::cloud {

// A document to write, with plain fields.
struct PlainDocument {
  std::string path;
  Json fields;
};

// One plain value in wire form.
Json toWire(const Json& plain);
// A plain object as a document's fields object.
Json toWireFields(const Json& plainObject);
// One wire value as plain JSON (bytes, references and geo points as their inner value).
Json fromWire(const Json& value);
// A document's fields object as a plain object.
Json fromWireFields(const Json& fields);

// {"timestampValue": "…"} for `micros` since the Unix epoch.
Json timestampField(std::int64_t micros);

}  // namespace troka::cloud
