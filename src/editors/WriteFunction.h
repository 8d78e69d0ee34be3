#pragma once

namespace DBSchemaV1 {
class DBModelRequest;
}

// Whether a Request writes: it has a Function whose request type is exactly
// "Write" (the stored word, compared case-sensitively).
bool hasWriteFunction(const DBSchemaV1::DBModelRequest& request);
