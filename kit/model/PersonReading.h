#pragma once

// What the records of people (creators, modifiers, members) read alike.

#include "model/RecordReading.h"

namespace pellora::reading {

// id, name, avatar and corpid, each as text, in that order.
template <typename Person>
void readPersonIdentity(const JsonQtValue& json, Person& person) {
    person.id = text(json, "id");
    person.name = text(json, "name");
    person.avatar = text(json, "avatar");
    person.corpid = text(json, "corpid");
}

// E-mail and phone of a person, read only when "extends" is present and not null.
template <typename Person>
void readExtends(const JsonQtValue& json, Person& person) {
    const JsonQtValue extends = getJsonMemberOrNull(json, "extends");
    if (!extends.isNull()) {
        person.email = text(extends, "email");
        person.phone = text(extends, "phone");
    }
}

}  // namespace pellora::reading
