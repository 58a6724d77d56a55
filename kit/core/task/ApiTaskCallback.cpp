#include "pellora/ApiTaskCallback.h"

#include "core/json/JsonQtValue.h"

namespace pellora {

// Exported by the declarations in the public header.
template class NimbTaskListener<JsonQtValue>;
template class ApiTaskCallback<JsonQtValue>;

}  // namespace pellora
