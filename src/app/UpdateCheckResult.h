// What one update check found: a newer version with the page to get it from,
// that this copy is up to date, or that the check failed and why.
#pragma once

#include <QString>
#include <QUrl>

struct UpdateCheckResult {
    enum class Outcome { updateAvailable, upToDate, failed };

    Outcome outcome = Outcome::failed;
    // The newest version the feed names (updateAvailable, upToDate).
    QString latestVersion = {};
    // Where the newer version is offered, an http or https address
    // (updateAvailable).
    QUrl page = {};
    // Why the check failed, one English sentence (failed).
    QString reason = {};

    static UpdateCheckResult failure(QString reason) {
        UpdateCheckResult result;
        result.reason = std::move(reason);
        return result;
    }
};
