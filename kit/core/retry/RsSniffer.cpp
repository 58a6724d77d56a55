/*
 * Holds the out-of-line virtual destructor of the candidate iterators' base class.
 */
#include "core/retry/RsSniffer.h"

namespace pellora {

RsSniffer::~RsSniffer() = default;

}  // namespace pellora
