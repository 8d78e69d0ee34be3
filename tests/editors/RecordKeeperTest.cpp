// What the add and delete of a manager log: a record the context refuses, or a
// save that fails, is an error and never "successful".

#include "editors/RecordKeeper.h"
#include "editors/ManagerTestSupport.h"
#include "model/DBModelDevice.h"
#include "model/DBModelRequest.h"

using namespace DBSchemaV1;

namespace {

class RecordKeeperTest : public ::testing::Test {
protected:
    void SetUp() override { log.configure(true, enumLogLevel::debug); }

    EditorStore store;
    TestLog log;
    // The keeper logs into the same TestLog the tests read; texts is an equal LogTexts used to
    // build the expected messages.
    RecordKeeper keeper{
        store.context(), log.logger, QStringLiteral("Requests"),
        RecordKeeper::LogTexts::of(QStringLiteral("Request"), QStringLiteral("Request"))};
    const RecordKeeper::LogTexts texts =
        RecordKeeper::LogTexts::of(QStringLiteral("Request"), QStringLiteral("Request"));
};

} // namespace

TEST_F(RecordKeeperTest, ARefusedOrUnsavedAddIsLoggedAsAFailure) {
    // One row per outcome: refused makes the context reject the record, saveFails makes the saver
    // return an error, and added and outcome are the expected result and second log line.
    struct Case {
        const char* what;
        bool refused;
        bool saveFails;
        bool added;
        QString outcome;
    };
    const std::vector<Case> cases{
        {"stored", false, false, true, texts.addSucceeded},
        {"save fails", false, true, false, texts.addFailed + QStringLiteral("boom")},
        {"refused", true, false, false, texts.addFailed + QStringLiteral("the record was refused")},
    };
    // A device created in another context and never saved; linking a request to it is what gets
    // the refused case rejected.
    auto other = store.container().makeContext();
    auto* foreignDevice = other->create<DBModelDevice>(QStringLiteral("Elsewhere"),
                                                       QStringLiteral("127.0.0.1"), 502, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reconfigured for each case, since each case expects only its own two lines.
        log.configure(true, enumLogLevel::debug);
        // The saver captures c by reference and is replaced each pass before add runs, so it
        // answers for the current case.
        keeper.setSaver([&]() -> DBStatus {
            if (c.saveFails) {
                return DBError{DBError::Kind::ioError, QStringLiteral("boom")};
            }
            return store.context().save();
        });
        auto request = std::make_unique<DBModelRequest>(true, QString::fromLatin1(c.what),
                                                        QString::fromLatin1(c.what));
        if (c.refused) {
            request->setDevice(foreignDevice);
        }
        // The id is read before the request is moved into add.
        const QUuid id = request->requestID();
        EXPECT_EQ(keeper.add(std::move(request), id), c.added);
        const std::vector<LogLine> lines = log.lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].message, texts.addBefore + RecordKeeper::logText(id));
        // Success logs at DEBUG as the succeeded text, then logText(id) and a closing parenthesis;
        // a failure logs at ERROR with the failed text and reason only, without the id.
        EXPECT_EQ(lines[1].level, c.added ? QStringLiteral("DEBUG") : QStringLiteral("ERROR"));
        EXPECT_EQ(lines[1].message,
                  c.added ? c.outcome + RecordKeeper::logText(id) + u')' : c.outcome);
    }
}
