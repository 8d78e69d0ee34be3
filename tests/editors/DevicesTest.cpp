/*
 * Checks that the Devices window allows a Device to be deleted only while no Request points at it.
 * The fixture stores a Request linked to Used, plus a spare Device, and then shows the window.
 * Tests relink Requests in the window's own context without saving, in a second context that
 * saves, and between the button being enabled and the delete running. They read the guard through
 * deleteEnabled, which needs the button both visible and enabled.
 */
#include "editors/Devices.h"

#include "ManagerTestSupport.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QToolButton>

using namespace DBSchemaV1;

namespace {

// A Device in use by one Request, a spare Device, and the window with the
// first Device selected.
class DevicesGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.configure(true, enumLogLevel::debug);
        auto& context = store.context();
        used = context.create<DBModelDevice>(QStringLiteral("Used"), QStringLiteral("10.0.0.1"),
                                             502, 1);
        spare = context.create<DBModelDevice>(QStringLiteral("Spare"), QStringLiteral("10.0.0.2"),
                                              502, 1);
        request = context.create<DBModelRequest>(true, QStringLiteral("R"), QStringLiteral("R"));
        request->setDevice(used);
        ASSERT_TRUE(context.save());
        window = std::make_unique<Devices>(context, log.logger);
        window->show();
    }

    bool deleteEnabled() const {
        // Visibility is checked as well because, once a delete leaves no selection, the button is
        // hidden rather than disabled.
        return window->deleteButton()->isVisible() && window->deleteButton()->isEnabled();
    }

    EditorStore store;
    TestLog log;
    DBModelDevice* used = nullptr;
    DBModelDevice* spare = nullptr;
    DBModelRequest* request = nullptr;
    std::unique_ptr<Devices> window;
};

} // namespace

TEST_F(DevicesGuardTest, TheDeleteButtonFollowsEveryRequestThatUsesTheDevice) {
    window->select(used);
    ASSERT_TRUE(window->deleteButton()->isVisible());
    EXPECT_FALSE(window->deleteButton()->isEnabled());
    EXPECT_TRUE(window->deviceIsReferenced(*used));
    runEventsFor(std::chrono::milliseconds(100)); // the layout settles
    saveScreenshot(window.get(), QStringLiteral("manager-Device-in-use"));

    // Unsaved relinks in the window's context count at once; no save is needed before the button
    // follows them.
    request->setDevice(spare); // re-pointed, not saved
    EXPECT_TRUE(deleteEnabled());
    request->setDevice(used);
    EXPECT_FALSE(deleteEnabled());
    request->setDevice(nullptr);
    EXPECT_TRUE(deleteEnabled());

    auto* added =
        store.context().create<DBModelRequest>(true, QStringLiteral("N"), QStringLiteral("N"));
    EXPECT_TRUE(deleteEnabled());
    added->setDevice(used);
    EXPECT_FALSE(deleteEnabled());
    // Deleting the new Request frees Used again.
    store.context().deleteObject(added);
    EXPECT_TRUE(deleteEnabled());

    // Another selection is judged on its own.
    request->setDevice(spare);
    EXPECT_TRUE(deleteEnabled());
    // Spare is now in use by the first Request, so the button is disabled for it.
    window->select(spare);
    EXPECT_FALSE(deleteEnabled());
}

TEST_F(DevicesGuardTest, ARequestSavedInAnotherContextCounts) {
    window->select(spare);
    ASSERT_TRUE(deleteEnabled());
    // A second context from the same container saves a link to Spare, and the window's context
    // sees it, disabling the delete.
    auto other = store.container().makeContext();
    auto requests = other->fetch<DBModelRequest>();
    auto devices = other->fetch<DBModelDevice>(
        {.predicate = [](const DBModelDevice& d) { return d.name() == QStringLiteral("Spare"); },
         .sortBy = {},
         .fetchLimit = {}});
    ASSERT_TRUE(requests && devices);
    requests.value().first()->setDevice(devices.value().first());
    ASSERT_TRUE(other->save());
    EXPECT_FALSE(deleteEnabled());
}

TEST_F(DevicesGuardTest, ADeleteRacingAnAssignmentDeletesNothing) {
    request->setDevice(nullptr);
    window->select(used);
    ASSERT_TRUE(deleteEnabled());
    log.configure(true, enumLogLevel::debug);

    // Given the Device after the button was enabled, before the delete runs.
    request->setDevice(used);
    // The delete checks the references again when it runs instead of trusting the enabled button.
    // Nothing is deleted, Used stays selected, and nothing is logged, even at debug level.
    window->deleteDevice();

    EXPECT_FALSE(used->isDeleted());
    EXPECT_FALSE(request->isDeleted());
    EXPECT_EQ(window->selectedDevice(), used);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DevicesGuardTest, AnUnusedDeviceIsDeletedAndItsRequestsAreNotTouched) {
    window->select(spare);
    // Deleting the unused Device clears the selection and hides the button, while the Request
    // keeps its link to Used.
    window->deleteButton()->click();
    EXPECT_TRUE(spare->isDeleted());
    EXPECT_FALSE(request->isDeleted());
    EXPECT_EQ(request->device(), used);
    EXPECT_EQ(window->selection(), nullptr);
    EXPECT_FALSE(window->deleteButton()->isVisible());
}
