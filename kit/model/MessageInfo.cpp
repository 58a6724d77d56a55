/*
 * Reads a message together with the card it carries. MessageInfo nests a creator and a card, and
 * Card in turn nests a note and a file, so one call on the outer object builds the whole tree by
 * value. Plain fields of message and card use required readers, while the note's title and the
 * file's name use the reader that yields empty text when the member is absent.
 */
#include "pellora/MessageInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

CardNote::CardNote() = default;
CardNote::CardNote(const CardNote& other) = default;
CardNote& CardNote::operator=(const CardNote& other) = default;
CardNote::~CardNote() = default;

CardNote CardNote::fromJsonObject(const JsonQtValue& json) {
    CardNote note;
    note.title = reading::text(json, "title");
    return note;
}

CardFile::CardFile() = default;
CardFile::CardFile(const CardFile& other) = default;
CardFile& CardFile::operator=(const CardFile& other) = default;
CardFile::~CardFile() = default;

CardFile CardFile::fromJsonObject(const JsonQtValue& json) {
    CardFile file;
    file.fname = reading::text(json, "fname");
    return file;
}

Card::Card() = default;
Card::Card(const Card& other) = default;
Card& Card::operator=(const Card& other) = default;
Card::~Card() = default;

Card Card::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    Card card;
    // Note and file are both read for each card. ctype is read later and does not choose between
    // them, so a caller has to use it to decide which one matters.
    alwaysNested(json, "note", card.note);
    alwaysNested(json, "file", card.file);
    card.target_id = requiredText(json, "target_id");
    card.id = requiredText(json, "id");
    card.ctype = requiredText(json, "ctype");
    return card;
}

MessageInfo::MessageInfo() : ctime(0) {}
MessageInfo::MessageInfo(const MessageInfo& other) = default;
MessageInfo& MessageInfo::operator=(const MessageInfo& other) = default;
MessageInfo::~MessageInfo() = default;

MessageInfo MessageInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    MessageInfo message;
    message.content = requiredText(json, "content");
    message.ctime = requiredInt64(json, "ctime");
    alwaysNested(json, "creator", message.creator);
    message.group_name = requiredText(json, "group_name");
    message.mtype = requiredText(json, "mtype");
    message.id = requiredText(json, "id");
    // The card has an id of its own, held in message.card.id and separate from the message id read
    // just above.
    alwaysNested(json, "card", message.card);
    return message;
}

}  // namespace pellora
