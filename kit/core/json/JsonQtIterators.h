#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>
#include <iterator>
#include <string>

namespace pellora {

class JsonQtValue;

// Walks the elements of an array. The iterator holds its own (implicitly shared) copy of the
// array, so it stays valid when the value it came from is changed or destroyed.
class JsonQtArrayIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = JsonQtValue;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = JsonQtValue;

    JsonQtArrayIterator() = default;
    JsonQtArrayIterator(const QJsonArray& array, qsizetype index);

    // The current element as a read-only view.
    JsonQtValue operator*() const;
    QJsonValue current() const;

    JsonQtArrayIterator& operator++();
    JsonQtArrayIterator operator++(int);

    bool operator==(const JsonQtArrayIterator& other) const { return index_ == other.index_; }
    bool operator!=(const JsonQtArrayIterator& other) const { return index_ != other.index_; }

private:
    QJsonArray array_;
    qsizetype index_ = 0;
};

// Walks the members of an object in Qt's member order, holding its own copy of the object.
class JsonQtMemberIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = JsonQtValue;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = JsonQtValue;

    JsonQtMemberIterator() = default;
    JsonQtMemberIterator(const QJsonObject& object, qsizetype index);

    // The current member's value as a read-only view.
    JsonQtValue value() const;
    // The current member's name as UTF-8.
    std::string name() const;
    QString key() const;

    JsonQtMemberIterator& operator++();
    JsonQtMemberIterator operator++(int);

    bool operator==(const JsonQtMemberIterator& other) const { return index_ == other.index_; }
    bool operator!=(const JsonQtMemberIterator& other) const { return index_ != other.index_; }

private:
    QJsonObject object_;
    qsizetype index_ = 0;
};

}  // namespace pellora
