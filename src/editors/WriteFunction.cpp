/*
 * Tells a Request that writes: it needs a Function, and that Function's request type must equal
 * "Write"; a Request without a Function never counts.
 */
#include "editors/WriteFunction.h"

#include "model/DBModelFunction.h"
#include "model/DBModelRequest.h"

bool hasWriteFunction(const DBSchemaV1::DBModelRequest& request) {
    const auto* function = request.function();
    return function != nullptr && function->requestType() == QLatin1String("Write");
}
