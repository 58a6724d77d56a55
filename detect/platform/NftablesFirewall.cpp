/*
 * Asks nft for the rule set as JSON and looks for one chain that filters input and drops by
 * policy. A failed run ends as -1 before any parsing; stateOfRuleset judges the text alone and
 * starts no program.
 */
#include "platform/NftablesFirewall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "platform/FixedCommand.h"

namespace pellora::detect {

namespace {

bool dropsInput(const QJsonObject& chain) {
    static const QStringList families = {"ip", "ip6", "inet"};
    return families.contains(chain.value("family").toString()) &&
           chain.value("type").toString() == "filter" && chain.value("hook").toString() == "input" &&
           chain.value("policy").toString() == "drop";
}

}  // namespace

NftablesFirewall::NftablesFirewall(const QString& program, int timeoutMs)
    : program_(program), timeoutMs_(timeoutMs) {}

int NftablesFirewall::profileState(FirewallProfile) {
    const std::optional<CommandAnswer> answer =
        runFixedCommand(program_, {"-j", "list", "ruleset"}, timeoutMs_);
    if (!answer || answer->exitCode != 0) {
        return -1;
    }
    return stateOfRuleset(answer->output);
}

int NftablesFirewall::stateOfRuleset(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Valid JSON without an "nftables" array also reads as -1, while an empty array passes and
    // gives 0.
    if (error.error != QJsonParseError::NoError || !document.object().value("nftables").isArray()) {
        return -1;
    }
    const QJsonArray entries = document.object().value("nftables").toArray();
    for (const QJsonValue& entry : entries) {
        // Entries without a "chain" object yield an empty one here, which matches no family and is
        // passed over.
        if (dropsInput(entry.toObject().value("chain").toObject())) {
            return 1;
        }
    }
    return 0;
}

}  // namespace pellora::detect
