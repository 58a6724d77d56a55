#pragma once

#include "core/json/JsonQtIterators.h"

#include <QJsonValue>

#include <cstdint>
#include <string>

namespace pellora {

class JsonQtDocument;

// A JSON value over Qt's JSON classes, used in the style of a DOM library with explicit
// allocators: values built by the kit are mutable and are moved into containers, every container
// belongs to one document, and reading yields read-only views.
//
// Integers that Qt keeps as integers (everything an answer sends as an integral literal that fits
// 64 bits, and every value built from int or long long) are read and rendered exactly; only numbers
// Qt holds as doubles go through double arithmetic.
class JsonQtValue {
public:
    // Kind numbers callers compare against.
    enum Type { Null = 0, Bool = 1, Number = 2, Object = 3, Array = 4, String = 5 };

    static constexpr std::uint32_t kMutable = 0x1;
    static constexpr std::uint32_t kReadOnlyView = 0x2;
    static constexpr std::uint32_t kDocumentRoot = 0x4;
    static constexpr std::uint32_t kNumberClassified = 0x8;
    static constexpr std::uint32_t kFitsInt32 = 0x10;
    static constexpr std::uint32_t kFitsUint32 = 0x20;
    static constexpr std::uint32_t kFitsInt64 = 0x40;
    static constexpr std::uint32_t kFitsUint64 = 0x80;
    static constexpr std::uint32_t kNotIntegral = 0x100;
    static constexpr std::uint32_t kNumberBits = 0x1F8;

    // Null, no flags.
    JsonQtValue();
    explicit JsonQtValue(bool value);
    explicit JsonQtValue(int value);
    explicit JsonQtValue(long long value);
    // An empty value of that kind: false, 0, "", {} or [].
    explicit JsonQtValue(Type type);
    // UTF-8 text up to its NUL; a null pointer gives "".
    JsonQtValue(const char* text, JsonQtDocument& document);
    JsonQtValue(const std::string& text, JsonQtDocument& document);
    // A read-only view of a copy of a Qt value; Undefined becomes null.
    explicit JsonQtValue(const QJsonValue& value);
    // A mutable copy of source, built for document.
    JsonQtValue(const JsonQtValue& source, JsonQtDocument& document);
    // Text without a document would silently pick the bool constructor.
    explicit JsonQtValue(const char*) = delete;

    // A plain copy: same owner, flags and (shared) value.
    JsonQtValue(const JsonQtValue& other) = default;
    // Moves like operator=: the source becomes null with flags 0 and keeps its owner.
    JsonQtValue(JsonQtValue&& other) noexcept;
    ~JsonQtValue();

    // Assignment moves: this takes flags, value and owner of source; source becomes null with
    // flags 0 and keeps its owner. There is no copying assignment.
    JsonQtValue& operator=(JsonQtValue& source);
    JsonQtValue& operator=(JsonQtValue&& source);

    Type getType() const;
    std::uint32_t getFlags() const { return flags_; }
    const JsonQtDocument* getOwner() const { return owner_; }
    const QJsonValue& qtValue() const { return value_; }

    bool isNull() const { return getType() == Null; }
    bool isBool() const { return getType() == Bool; }
    bool isNumber() const { return getType() == Number; }
    bool isObject() const { return getType() == Object; }
    bool isArray() const { return getType() == Array; }
    bool isString() const { return getType() == String; }

    // The number when it fits the type (its classification bit is set), else def.
    int getInt(int def = 0) const;
    unsigned getUint(unsigned def = 0) const;
    long long getInt64(long long def = 0) const;
    unsigned long long getUint64(unsigned long long def = 0) const;
    // The UTF-8 text of a String, else def.
    std::string getString(const std::string& def = std::string()) const;

    // name is UTF-8; length -1 means up to its NUL. Null answers false or a null value; other
    // kinds than Object and Null throw.
    bool hasMember(const char* name, int length = -1) const;
    JsonQtValue member(const char* name, int length = -1) const;
    JsonQtValue operator[](const char* name) const;
    std::size_t memberCount() const;
    std::size_t size() const;
    bool empty() const;

    // Moves value into this object (or array); a member of the same name is replaced. value must be
    // mutable and belong to document (or to no document), and document must own this value.
    JsonQtValue& addMember(const char* name, JsonQtValue& value, JsonQtDocument& document);
    JsonQtValue& addMember(const char* name, JsonQtValue&& value, JsonQtDocument& document);
    JsonQtValue& addMember(const char* name, const std::string& text, JsonQtDocument& document);
    JsonQtValue& pushBack(JsonQtValue& value, JsonQtDocument& document);
    JsonQtValue& pushBack(JsonQtValue&& value, JsonQtDocument& document);

    // Empty ranges unless this is an Array (an Object for the member iterators).
    JsonQtArrayIterator begin() const;
    JsonQtArrayIterator end() const;
    JsonQtMemberIterator memberBegin() const;
    JsonQtMemberIterator memberEnd() const;

    // Null, true/false, numbers with six decimals, strings between quotes without escaping,
    // containers as compact JSON.
    std::string toJsonString() const;

    // Process-wide constant null values: a plain null (flags 0) and a read-only view of null.
    static const JsonQtValue& nullValue();
    static const JsonQtValue& nullView();

private:
    friend class JsonQtDocument;

    void prepareContainer(Type type);
    void takeFrom(JsonQtValue& source);
    JsonQtValue& insertValue(const char* name, JsonQtValue& value, JsonQtDocument& document, Type type);

    JsonQtDocument* owner_ = nullptr;
    std::uint32_t flags_ = 0;
    QJsonValue value_;
};

}  // namespace pellora
