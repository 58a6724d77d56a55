/*
 * Copies the bound phone and e-mail into the caller's map, leaving the entry of an absent member
 * as it was.
 */
#include "model/AccountTags.h"

#include "model/RecordReading.h"

using pellora::JsonQtValue;
using pellora::reading::requiredText;

void PhoneEmail::fromJsonObject(const JsonQtValue& answer, std::map<std::string, std::string>& out) {
    for (const char* name : {"phone", "email"}) {
        if (answer.hasMember(name)) {
            out[name] = requiredText(answer[name], "value");
        }
    }
}
