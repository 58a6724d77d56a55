/*
 * Steps through Qt arrays and objects by index, producing values on demand. Each iterator keeps
 * its own shared copy of the container plus a position, and equality looks at the position alone,
 * so only iterators over the same container may be compared.
 */
#include "core/json/JsonQtIterators.h"

#include "core/json/JsonQtValue.h"

namespace pellora {

JsonQtArrayIterator::JsonQtArrayIterator(const QJsonArray& array, qsizetype index)
    : array_(array), index_(index) {}

JsonQtValue JsonQtArrayIterator::operator*() const {
    return JsonQtValue(current());
}

QJsonValue JsonQtArrayIterator::current() const {
    return array_.at(index_);
}

JsonQtArrayIterator& JsonQtArrayIterator::operator++() {
    ++index_;
    return *this;
}

JsonQtArrayIterator JsonQtArrayIterator::operator++(int) {
    // The copy shares Qt's data, so it costs a reference count rather than the elements.
    JsonQtArrayIterator previous(*this);
    ++index_;
    return previous;
}

JsonQtMemberIterator::JsonQtMemberIterator(const QJsonObject& object, qsizetype index)
    : object_(object), index_(index) {}

JsonQtValue JsonQtMemberIterator::value() const {
    // A fresh Qt iterator is made from the held copy on each read, so none is stored that could
    // outlive its object. The index must be below the member count.
    return JsonQtValue((object_.constBegin() + index_).value());
}

std::string JsonQtMemberIterator::name() const {
    return key().toStdString();
}

QString JsonQtMemberIterator::key() const {
    return (object_.constBegin() + index_).key();
}

JsonQtMemberIterator& JsonQtMemberIterator::operator++() {
    ++index_;
    return *this;
}

JsonQtMemberIterator JsonQtMemberIterator::operator++(int) {
    JsonQtMemberIterator previous(*this);
    ++index_;
    return previous;
}

}  // namespace pellora
