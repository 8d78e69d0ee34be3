// One read of each kind, end to end: the results window, the real engine and
// Debian's pymodbus server.
#include "ResultsWindowProbe.h"

#include "model/DBSchemaV1.h"
#include "support/PymodbusServer.h"
#include "windows/CoilStateGridView.h"
#include "windows/ReadRegisterMatrixView.h"

using DBSchemaV1::DBModelRequest;

namespace {

// Collects each cell's accessible text, row by row and left to right, skipping cells whose model
// gives none. The tests compare these strings because each one holds both the address and its
// value, as in "0x0001 on".
QStringList cellTexts(QAbstractItemView* view) {
    QStringList texts;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QVariant text = model->index(row, column).data(Qt::AccessibleTextRole);
            if (text.isValid()) {
                texts.append(text.toString());
            }
        }
    }
    return texts;
}

} // namespace

class PymodbusResults : public ResultsWindowFixture {
protected:
    // A 3 s response time-out bounds each read against the external server.
    PymodbusResults()
        : ResultsWindowFixture({.timeoutSeconds = 3.0}) {}

    // The tables are laid out so that reads at chosen offsets give known answers. For example,
    // holding registers 171 and 4660 show as 0x00AB and 0x1234. If the server fails to start, the
    // test stops and reports its error text.
    void SetUp() override {
        PymodbusServer::Configuration configuration;
        configuration.coils = {false, true, true, false};
        configuration.discreteInputs = {true, false, false, true};
        configuration.holdingRegisters = {0, 171, 4660, 65535};
        configuration.inputRegisters = {7, 8};
        configuration.identification = {
            {0x00, "Quillon Labs"}, {0x01, "QL-1"}, {0x02, "2.1"}, {0x04, "<b>Pump</b>"}};
        ASSERT_TRUE(peer.start(configuration)) << peer.errorText();
        // Every Request built by peerRequest targets this Device, which points at the server's
        // port.
        peerDevice = harness.store.device(peer.port());
    }

    DBModelRequest* peerRequest(std::uint8_t code,
                                const std::function<void(DBModelRequest&)>& configure) {
        return harness.store.request(peerDevice, harness.store.function(code), configure);
    }

    PymodbusServer peer;
    DBSchemaV1::DBModelDevice* peerDevice = nullptr;
};

TEST_F(PymodbusResults, BitReadsShowLamps) {
    // Codes 1 and 2 read coils and discrete inputs. Starting at address 1 with quantity 3 skips
    // the first entry, so coils {false, true, true, false} give on, on, off, and inputs {true,
    // false, false, true} give off, off, on.
    for (const std::uint8_t code : {1, 2}) {
        SCOPED_TRACE(int(code));
        open(peerRequest(code, [](DBModelRequest& r) {
            r.setModBusStartAddress(1);
            r.setModBusCoilQuantity(3);
        }));
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(probe->failure(), QString());
        ASSERT_EQ(probe->area(), QStringLiteral("coilGrid"));
        const QStringList expected = code == 1
                                         ? QStringList{"0x0001 on", "0x0002 on", "0x0003 off"}
                                         : QStringList{"0x0001 off", "0x0002 off", "0x0003 on"};
        EXPECT_EQ(cellTexts(probe->part<CoilStateGridView>("coilGrid")), expected);
        // Destroying the window before the next pass lets the next open() build a fresh window and
        // probe.
        window.reset();
    }
}

TEST_F(PymodbusResults, RegisterReadsShowTheMatrix) {
    open(peerRequest(3, [](DBModelRequest& r) {
        r.setModBusRegisterStartAddress(0);
        r.setModBusRegisterQuantity(4);
    }));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(probe->area(), QStringLiteral("registerMatrix"));
    EXPECT_EQ(cellTexts(probe->part<ReadRegisterMatrixView>("registerMatrix")),
              (QStringList{"0x0000 value 0x0000", "0x0001 value 0x00AB", "0x0002 value 0x1234",
                           "0x0003 value 0xFFFF"}));
    window.reset();

    // Input registers {7, 8} read from address 1 with quantity 1 give only the second value, shown
    // as 0x0008.
    open(peerRequest(4, [](DBModelRequest& r) {
        r.setModBusRegisterStartAddress(1);
        r.setModBusRegisterQuantity(1);
    }));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(cellTexts(probe->part<ReadRegisterMatrixView>("registerMatrix")),
              QStringList{"0x0001 value 0x0008"});
}

TEST_F(PymodbusResults, DeviceIdentificationShowsBothCategories) {
    // Function 43 needs no address or quantity, so no configure function is passed.
    open(peerRequest(43, {}));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(probe->area(), QStringLiteral("identification"));
    QStringList texts;
    // Category names such as "Product Name" sit in plain labels and the values in WrappingText, so
    // both are gathered. Empty labels are skipped.
    for (const QLabel* label : probe->part("identification")->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts.append(label->text());
        }
    }
    for (const WrappingText* value : probe->part("identification")->findChildren<WrappingText*>()) {
        texts.append(value->text());
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Quillon Labs")));
    EXPECT_TRUE(texts.contains(QStringLiteral("QL-1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Product Name")));
    // The value that looks like markup must come through unchanged. On failure, all gathered texts
    // are printed joined by "|".
    EXPECT_TRUE(texts.contains(QStringLiteral("<b>Pump</b>"))) << texts.join('|').toStdString();
    saveScreenshot(window.get(), "results-identification-pymodbus");
}
