#pragma once

#include <QSet>
#include <QString>

namespace pellora {

// What QSettings drops when it reads an ini file: whether a value was written in double quotes.
// The settings store tells a text from a number by it: an unquoted decimal integer is a number, a
// quoted value is a text whatever it holds (`Name="1"` is the text "1"). QSettings writes a text
// of digits without quotes and rewrites the whole file on every change, so the store puts the
// quotes back after each write (requote).
class IniQuotedTexts {
public:
    // The keys, in QSettings form ("group/name"), whose values in the file are quoted.
    static QSet<QString> quotedKeys(const QString& filePath);
    // The quoted keys whose text would read as a number without its quotes: the ones a rewrite by
    // QSettings would turn into numbers.
    static QSet<QString> numberLikeTexts(const QString& filePath);
    // A text that reads as a decimal integer when unquoted.
    static bool looksLikeNumber(const QString& text);
    // Quotes the unquoted values of keys in the file; false when the file could not be rewritten.
    static bool requote(const QString& filePath, const QSet<QString>& keys);
};

}  // namespace pellora
