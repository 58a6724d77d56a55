/*
 * Reads an ini file beside QSettings to learn which values stand in double quotes, and puts the
 * quotes back where a rewrite has dropped them. Each operation on a file goes through eachValue,
 * which tracks the section, builds the full key and passes the value's raw bytes to a callback.
 * The keys have to be collected before QSettings rewrites the file and given to requote
 * afterwards, because the rewritten file no longer tells which values had quotes.
 */
#include "core/platform/IniQuotedTexts.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSaveFile>

#include <functional>

namespace pellora {

namespace {

// A key or section name as QSettings spells it in the file: '\' stands for '/', %XX and %UXXXX
// for other characters.
QString unescapedKey(const QByteArray& raw) {
    QByteArray utf8;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        const bool wide = c == '%' && i + 1 < raw.size() && raw.at(i + 1) == 'U';
        bool ok = false;
        // "%20" gives a blank and skips two further characters, "%U20AC" gives the euro sign and
        // skips five. Where no hex number follows, ok stays false and the '%' is kept as it
        // stands.
        const uint code = c == '%' ? raw.mid(i + (wide ? 2 : 1), wide ? 4 : 2).toUInt(&ok, 16) : 0;
        if (c == '\\') {
            utf8 += '/';
        } else if (ok) {
            utf8 += QString(QChar(static_cast<char16_t>(code))).toUtf8();
            i += wide ? 5 : 2;
        } else {
            utf8 += c;
        }
    }
    return QString::fromUtf8(utf8);
}

// Calls visit for every "key=value" line of the file with the key in QSettings form, the value's
// bytes as written (trimmed) and the line's index; the last line of a key is the one QSettings keeps.
void eachValue(const QList<QByteArray>& lines,
               const std::function<void(const QString&, const QByteArray&, qsizetype)>& visit) {
    QString section;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) {
            continue;
        }
        if (line.startsWith('[') && line.endsWith(']')) {
            section = unescapedKey(line.mid(1, line.size() - 2).trimmed());
            // QSettings keeps keys without a group under [General], so a key there is "Name" and
            // not "General/Name".
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
                section.clear();
            }
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0) {
            continue;
        }
        const QString name = unescapedKey(line.left(equals).trimmed());
        // Under [Net] the line Port="80" is visited as "Net/Port" with the quotes still in the
        // value. Only the first '=' separates, so a value may hold more of them.
        visit(section.isEmpty() ? name : section + QLatin1Char('/') + name, line.mid(equals + 1).trimmed(),
              i);
    }
}

QList<QByteArray> fileLines(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().split('\n');
}

}  // namespace

QSet<QString> IniQuotedTexts::quotedKeys(const QString& filePath) {
    QSet<QString> keys;
    eachValue(fileLines(filePath), [&keys](const QString& key, const QByteArray& value, qsizetype) {
        if (value.startsWith('"')) {
            keys.insert(key);
        } else {
            // A later unquoted line of the same key overrules an earlier quoted one.
            keys.remove(key);
        }
    });
    return keys;
}

QSet<QString> IniQuotedTexts::numberLikeTexts(const QString& filePath) {
    QSet<QString> keys;
    eachValue(fileLines(filePath), [&keys](const QString& key, const QByteArray& value, qsizetype) {
        // A lone quote mark both starts and ends with '"', hence the check for two bytes.
        const bool quotedNumber = value.size() >= 2 && value.startsWith('"') && value.endsWith('"') &&
                                  looksLikeNumber(QString::fromUtf8(value.mid(1, value.size() - 2)));
        if (quotedNumber) {
            keys.insert(key);
        } else {
            keys.remove(key);
        }
    });
    return keys;
}

bool IniQuotedTexts::looksLikeNumber(const QString& text) {
    bool ok = false;
    // The number must fit 64 signed bits: "-5" passes, "9223372036854775808" does not.
    text.trimmed().toLongLong(&ok, 10);
    return ok;
}

bool IniQuotedTexts::requote(const QString& filePath, const QSet<QString>& keys) {
    if (keys.isEmpty()) {
        return true;
    }
    QList<QByteArray> lines = fileLines(filePath);
    bool changed = false;
    // The callback changes the list that eachValue is walking. This works because eachValue holds
    // its own trimmed copy of the line and the number of lines stays the same, so the indexes
    // remain valid.
    eachValue(lines, [&](const QString& key, const QByteArray& value, qsizetype index) {
        if (keys.contains(key) && !value.startsWith('"')) {
            QByteArray& line = lines[index];
            const qsizetype equals = line.indexOf('=');
            // Port=80 becomes Port="80". The value arrives trimmed, so a carriage return at the
            // end of the line is dropped.
            line = line.left(equals + 1) + '"' + value + '"';
            changed = true;
        }
    });
    if (!changed) {
        return true;
    }
    // QSaveFile writes to a temporary file and replaces the old one only in commit, which also
    // reports an earlier write error; on failure the old file stays.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(lines.join('\n'));
    return file.commit();
}

}  // namespace pellora
