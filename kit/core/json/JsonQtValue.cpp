/*
 * Implements a JSON value as a Qt value plus a flag word and an owner pointer. The flags decide
 * what may be done: a mutable value can be moved into a container, a view refuses insertion, and a
 * value with flags 0 becomes a container on its first insertion. Numbers are classified at
 * construction, and the integer getters rely on those bits instead of checking ranges again. Every
 * adding method ends in insertValue, which checks mutability and ownership before it changes any
 * content. Reads hand out views over Qt's implicitly shared data.
 */
#include "core/json/JsonQtValue.h"

#include "core/json/JsonNumber.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <stdexcept>

namespace pellora {

namespace {

// Any negative length reaches Qt as -1, which reads up to the NUL. A null name gives a null
// QString, which compares equal to an empty one.
QString utf8Name(const char* name, int length) {
    if (name == nullptr) {
        return QString();
    }
    return QString::fromUtf8(name, length < 0 ? -1 : length);
}

// The bytes of a name when each is ASCII, whose UTF-8 and Latin-1 readings agree: such a name is
// looked up without building a QString. Null otherwise.
QLatin1StringView asciiName(const char* name, int length) {
    if (name == nullptr) {
        return QLatin1StringView();
    }
    const qsizetype size = length < 0 ? static_cast<qsizetype>(std::strlen(name)) : length;
    for (qsizetype i = 0; i < size; ++i) {
        // Where char is signed, the byte 0xC3 would be -61 and pass for ASCII without the cast. A
        // name such as é (C3 A9) must be refused here, because Latin-1 would read it as two
        // characters and the lookup would miss.
        if (static_cast<unsigned char>(name[i]) >= 0x80) {
            return QLatin1StringView();
        }
    }
    return QLatin1StringView(name, size);
}

// The UTF-8 form of text: ASCII is copied unit by unit, anything else goes through Qt's encoder.
std::string toUtf8(const QString& text) {
    std::string out;
    // ASCII text needs one byte per UTF-16 unit, so this size is final unless a wider unit turns
    // up; then the partly filled copy is dropped.
    out.resize(static_cast<size_t>(text.size()));
    const QChar* units = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = units[i].unicode();
        if (unit >= 0x80) {
            return text.toStdString();
        }
        out[static_cast<size_t>(i)] = static_cast<char>(unit);
    }
    return out;
}

}  // namespace

JsonQtValue::JsonQtValue() = default;

JsonQtValue::JsonQtValue(bool value) : flags_(kMutable), value_(value) {}

JsonQtValue::JsonQtValue(int value) : flags_(kMutable), value_(static_cast<qint64>(value)) {
    // Classified in the body because flags_ is declared, and so initialised, before value_.
    flags_ |= classifyJsonNumber(value_);
}

JsonQtValue::JsonQtValue(long long value) : flags_(kMutable), value_(static_cast<qint64>(value)) {
    flags_ |= classifyJsonNumber(value_);
}

JsonQtValue::JsonQtValue(Type type) : flags_(kMutable) {
    switch (type) {
        case Bool:
            value_ = QJsonValue(false);
            break;
        case Number:
            value_ = QJsonValue(static_cast<qint64>(0));
            break;
        case Object:
            value_ = QJsonObject();
            break;
        case Array:
            value_ = QJsonArray();
            break;
        case String:
            value_ = QString(QLatin1String(""));
            break;
        // The value stays null but is mutable, unlike a default-constructed one: it can be added
        // to a container, yet prepareContainer will not turn it into one.
        case Null:
            break;
    }
    flags_ |= classifyJsonNumber(value_);
}

JsonQtValue::JsonQtValue(const char* text, JsonQtDocument& document)
    : owner_(&document), flags_(kMutable), value_(utf8Name(text, -1)) {}

JsonQtValue::JsonQtValue(const std::string& text, JsonQtDocument& document)
    : owner_(&document),
      flags_(kMutable),
      value_(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) {}

// Qt answers Undefined for an absent member; storing null instead means a lookup that finds
// nothing yields an ordinary null view.
JsonQtValue::JsonQtValue(const QJsonValue& value)
    : flags_(kReadOnlyView), value_(value.isUndefined() ? QJsonValue() : value) {
    flags_ |= classifyJsonNumber(value_);
}

// Only the number bits carry over, so a copy of a view becomes insertable: source flags 0x7A (view
// plus number bits 0x78) give 0x79. This is the way to put a value that was read into another
// container.
JsonQtValue::JsonQtValue(const JsonQtValue& source, JsonQtDocument& document)
    : owner_(&document), flags_(kMutable | (source.flags_ & kNumberBits)), value_(source.value_) {}

JsonQtValue::JsonQtValue(JsonQtValue&& other) noexcept
    : owner_(other.owner_), flags_(other.flags_), value_(std::move(other.value_)) {
    // Flags 0 with a null value is the state prepareContainer accepts as a fresh start, so a
    // moved-from value can be filled again, but only with the document it still names as owner, if
    // it has one.
    other.flags_ = 0;
    other.value_ = QJsonValue();
}

JsonQtValue::~JsonQtValue() = default;

void JsonQtValue::takeFrom(JsonQtValue& source) {
    // Without this check, self-assignment would reach the reset below and wipe the value.
    if (&source == this) {
        return;
    }
    owner_ = source.owner_;
    flags_ = source.flags_;
    value_ = std::move(source.value_);
    source.flags_ = 0;
    source.value_ = QJsonValue();
}

JsonQtValue& JsonQtValue::operator=(JsonQtValue& source) {
    takeFrom(source);
    return *this;
}

JsonQtValue& JsonQtValue::operator=(JsonQtValue&& source) {
    takeFrom(source);
    return *this;
}

// Mapped case by case because the two enums number their kinds differently: Qt has String 3 and
// Object 5, while here Object is 3 and String is 5, so a plain cast would swap them.
JsonQtValue::Type JsonQtValue::getType() const {
    switch (value_.type()) {
        case QJsonValue::Bool:
            return Bool;
        case QJsonValue::Double:
            return Number;
        case QJsonValue::String:
            return String;
        case QJsonValue::Array:
            return Array;
        case QJsonValue::Object:
            return Object;
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            break;
    }
    return Null;
}

int JsonQtValue::getInt(int def) const {
    // The bit stands for a range check already made, which is what keeps the casts below within
    // range. For example, 3000000000 is above 2147483647, so getInt returns def, while getUint can
    // return the number.
    if ((flags_ & kFitsInt32) == 0) {
        return def;
    }
    const JsonNumber number = readJsonNumber(value_);
    return number.isInteger ? static_cast<int>(number.integer) : static_cast<int>(number.real);
}

unsigned JsonQtValue::getUint(unsigned def) const {
    if ((flags_ & kFitsUint32) == 0) {
        return def;
    }
    const JsonNumber number = readJsonNumber(value_);
    return number.isInteger ? static_cast<unsigned>(number.integer) : static_cast<unsigned>(number.real);
}

long long JsonQtValue::getInt64(long long def) const {
    if ((flags_ & kFitsInt64) == 0) {
        return def;
    }
    const JsonNumber number = readJsonNumber(value_);
    return number.isInteger ? number.integer : static_cast<long long>(number.real);
}

unsigned long long JsonQtValue::getUint64(unsigned long long def) const {
    if ((flags_ & kFitsUint64) == 0) {
        return def;
    }
    const JsonNumber number = readJsonNumber(value_);
    return number.isInteger ? static_cast<unsigned long long>(number.integer)
                            : static_cast<unsigned long long>(number.real);
}

std::string JsonQtValue::getString(const std::string& def) const {
    if (!value_.isString()) {
        return def;
    }
    return toUtf8(value_.toString());
}

bool JsonQtValue::hasMember(const char* name, int length) const {
    const Type type = getType();
    // Null counts as an object without members; other kinds throw.
    if (type == Null) {
        return false;
    }
    if (type != Object) {
        throw std::runtime_error("must be json object or null!");
    }
    const QJsonObject object = value_.toObject();
    const QLatin1StringView ascii = asciiName(name, length);
    // A null data pointer means the name is null or not ASCII. An empty name still has a non-null
    // pointer and takes the direct lookup.
    return ascii.data() != nullptr ? object.contains(ascii) : object.contains(utf8Name(name, length));
}

JsonQtValue JsonQtValue::member(const char* name, int length) const {
    const Type type = getType();
    // Answering null for null lets lookups be chained through absent members: if "a" is missing,
    // member("a").member("b") is null rather than an exception. Use hasMember to tell an absent
    // member from one that holds null.
    if (type == Null) {
        return JsonQtValue(QJsonValue());
    }
    if (type != Object) {
        throw std::runtime_error("must be json object or null!");
    }
    const QJsonObject object = value_.toObject();
    const QLatin1StringView ascii = asciiName(name, length);
    return JsonQtValue(ascii.data() != nullptr ? object.value(ascii) : object.value(utf8Name(name, length)));
}

JsonQtValue JsonQtValue::operator[](const char* name) const {
    return member(name);
}

std::size_t JsonQtValue::memberCount() const {
    // Stricter than hasMember: null throws here too, as it does in size().
    if (!value_.isObject()) {
        throw std::runtime_error("must be json object!");
    }
    return static_cast<std::size_t>(value_.toObject().size());
}

std::size_t JsonQtValue::size() const {
    if (!value_.isArray()) {
        throw std::runtime_error("must be json array!");
    }
    return static_cast<std::size_t>(value_.toArray().size());
}

bool JsonQtValue::empty() const {
    if (value_.isObject()) {
        return value_.toObject().isEmpty();
    }
    if (value_.isArray()) {
        return value_.toArray().isEmpty();
    }
    // Null and every scalar count as empty, even a string with text in it.
    return true;
}

// Makes sure this value is a container of the given type before an insertion. A view throws, a
// mutable value must already have that type, and a value with flags 0 becomes an empty container
// and turns mutable.
void JsonQtValue::prepareContainer(Type type) {
    if ((flags_ & kReadOnlyView) != 0) {
        throw std::runtime_error("cannot modify ref value!");
    }
    if ((flags_ & kMutable) != 0) {
        if (getType() != type) {
            throw std::runtime_error("must be json array or object!");
        }
        return;
    }
    // Neither mutable nor a view: a default-constructed or moved-from null.
    if (type == Object) {
        value_ = QJsonObject();
    } else if (type == Array) {
        value_ = QJsonArray();
    } else {
        throw std::runtime_error("only allow create object or array type!");
    }
    flags_ |= kMutable;
}

JsonQtValue& JsonQtValue::insertValue(const char* name, JsonQtValue& value, JsonQtDocument& document,
                                      Type type) {
    // Views and flags-0 nulls are refused, so a value obtained by reading must first be copied
    // with the constructor that takes a source and a document.
    if ((value.flags_ & kMutable) == 0) {
        throw std::runtime_error("must be mutable!");
    }
    // A container without an owner adopts the document of its first insertion; later insertions
    // must name the same one.
    if (owner_ == nullptr) {
        owner_ = &document;
    }
    // A value without an owner, such as one built from an int, fits any document. One built for
    // another document is refused, as is a document that does not own this container.
    if ((value.owner_ != nullptr && value.owner_ != owner_) || &document != owner_) {
        throw std::runtime_error("must be the same allocator!");
    }
    prepareContainer(type);

    // The added value gives up its content: it now lives in this container.
    QJsonValue content = std::move(value.value_);
    value.value_ = QJsonValue();
    // Clearing the flags makes a second insertion of the same value throw at the mutability check
    // instead of silently adding null.
    value.flags_ = 0;

    // Release our reference before changing the container so Qt does not copy it.
    if (type == Object) {
        QJsonObject object = value_.toObject();
        value_ = QJsonValue();
        object.insert(utf8Name(name, -1), content);
        value_ = std::move(object);
    } else {
        QJsonArray array = value_.toArray();
        value_ = QJsonValue();
        array.append(content);
        value_ = std::move(array);
    }
    return *this;
}

JsonQtValue& JsonQtValue::addMember(const char* name, JsonQtValue& value, JsonQtDocument& document) {
    return insertValue(name, value, document, Object);
}

JsonQtValue& JsonQtValue::addMember(const char* name, JsonQtValue&& value, JsonQtDocument& document) {
    // A named rvalue reference is an lvalue, so both forms share insertValue and a temporary is
    // emptied just like a named value.
    return insertValue(name, value, document, Object);
}

JsonQtValue& JsonQtValue::addMember(const char* name, const std::string& text, JsonQtDocument& document) {
    // Building the text for document lets it pass the ownership check exactly when the container
    // itself belongs to that document.
    JsonQtValue value(text, document);
    return insertValue(name, value, document, Object);
}

JsonQtValue& JsonQtValue::pushBack(JsonQtValue& value, JsonQtDocument& document) {
    // The array branch does not read the name, so null is enough.
    return insertValue(nullptr, value, document, Array);
}

JsonQtValue& JsonQtValue::pushBack(JsonQtValue&& value, JsonQtDocument& document) {
    return insertValue(nullptr, value, document, Array);
}

JsonQtArrayIterator JsonQtValue::begin() const {
    // begin() and end() both return a default iterator with index 0 for other kinds; the two
    // compare equal and a loop body does not run.
    if (!value_.isArray()) {
        return JsonQtArrayIterator();
    }
    return JsonQtArrayIterator(value_.toArray(), 0);
}

JsonQtArrayIterator JsonQtValue::end() const {
    if (!value_.isArray()) {
        return JsonQtArrayIterator();
    }
    const QJsonArray array = value_.toArray();
    // The end is the index one past the last element: for three elements a loop visits 0, 1 and 2
    // and stops at 3. It may hold a different copy of the array than begin(), since only indexes
    // are compared.
    return JsonQtArrayIterator(array, array.size());
}

JsonQtMemberIterator JsonQtValue::memberBegin() const {
    if (!value_.isObject()) {
        return JsonQtMemberIterator();
    }
    return JsonQtMemberIterator(value_.toObject(), 0);
}

JsonQtMemberIterator JsonQtValue::memberEnd() const {
    if (!value_.isObject()) {
        return JsonQtMemberIterator();
    }
    const QJsonObject object = value_.toObject();
    // Both ends keep the object as it was when they were made, so members added to this value
    // during a loop are not visited.
    return JsonQtMemberIterator(object, object.size());
}

// The kind at the top decides the format. The number 5 alone gives 5.000000, but inside an array
// Qt renders it and the result is [5]; likewise strings are escaped only inside containers.
std::string JsonQtValue::toJsonString() const {
    switch (getType()) {
        case Null:
            return "null";
        case Bool:
            return value_.toBool() ? "true" : "false";
        case Number: {
            const JsonNumber number = readJsonNumber(value_);
            // Integers keep every digit; the six decimals keep the shape of a double's text.
            if (number.isInteger) {
                // Going through a double would alter large integers: 9007199254740993 would become
                // 9007199254740992.
                return std::to_string(number.integer) + ".000000";
            }
            return formatJsonDouble(number.real, 6);
        }
        case String:
            return '"' + value_.toString().toStdString() + '"';
        case Object: {
            // Qt values render on their own; nothing ties a member to its parent document.
            const QByteArray json = QJsonDocument(value_.toObject()).toJson(QJsonDocument::Compact);
            return json.toStdString();
        }
        case Array: {
            const QByteArray json = QJsonDocument(value_.toArray()).toJson(QJsonDocument::Compact);
            return json.toStdString();
        }
    }
    return std::string();
}

// These two are never destroyed: tasks the module drains at exit or unload still read them.
const JsonQtValue& JsonQtValue::nullValue() {
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const auto* value = new JsonQtValue;
    return *value;
}

const JsonQtValue& JsonQtValue::nullView() {
    // The QJsonValue constructor sets the view flag, so inserting into this null throws, whereas a
    // flags-0 null would become a container.
    static const auto* value = new JsonQtValue{QJsonValue()};
    return *value;
}

}  // namespace pellora
