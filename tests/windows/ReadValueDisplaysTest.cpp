/*
 * Tests the displays of read results: the register matrix model and view, the coil grid, and the
 * LED lamp. Model tests set values at a start address and read back the display, address and
 * accessible texts. View tests put a widget in a shown window and then check its row count, height
 * cap and scroll bar, compare grabbed pixels with named colours, or count child widgets. The last
 * test walks the accessibility tree that screen readers see.
 */
#include "windows/CoilStateGridModel.h"
#include "windows/CoilStateGridView.h"
#include "windows/LED.h"
#include "windows/ReadRegisterMatrixView.h"
#include "windows/RegisterMatrixModel.h"

#include "widgets/NamedColours.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

ReadRegisterMatrixView* resultsMatrix(QWidget* parent = nullptr) {
    // The same matrix view for every test; its model is expected to have eight columns.
    return new ReadRegisterMatrixView(8, 56, 8, 12, parent);
}

QColor pixelAt(const QImage& image, QPoint point) {
    return image.pixelColor(point);
}

bool near(const QColor& a, const QColor& b) {
    // Colours count as near when each of red, green and blue differs by less than 16; alpha is not
    // compared.
    return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
           std::abs(a.blue() - b.blue()) < 16;
}

} // namespace

TEST(RegisterMatrix, ValuesAndAddressesAreFourDigitUpperCaseHexadecimal) {
    struct Case {
        std::uint16_t start;
        std::uint16_t value;
        int element;
        const char* address;
        const char* shown;
    };
    // 0xFFFC + 7 = 0x10003: the address does not wrap at 16 bits and takes five hex digits, while
    // 0xFFF8 + 7 stays at 0xFFFF.
    const Case cases[] = {
        {0, 0, 0, "0x0000", "0x0000"},       {10, 171, 0, "0x000A", "0x00AB"},
        {0, 4660, 3, "0x0003", "0x1234"},    {0xFFF8, 65535, 7, "0xFFFF", "0xFFFF"},
        {0xFFFC, 1, 7, "0x10003", "0x0001"}, // addresses count on past 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        RegisterMatrixModel model(8);
        std::vector<std::uint16_t> values(8, 0);
        values[c.element] = c.value;
        model.setValues(c.start, values);
        // With eight columns, element n sits at row n / 8 and column n % 8; every case here falls
        // in row 0.
        const QModelIndex index = model.index(c.element / 8, c.element % 8);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QString::fromLatin1(c.shown));
        EXPECT_EQ(index.data(ValueGridModel::AddressRole).toString(),
                  QString::fromLatin1(c.address));
        // The accessible text joins the two as "<address> value <value>".
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(),
                  QStringLiteral("%1 value %2").arg(c.address, c.shown));
    }
}

TEST(RegisterMatrix, OneHundredTwentyFiveRegistersFillSixteenRowsAndScrollWithin400Points) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    ReadRegisterMatrixView* matrix = resultsMatrix(&window);
    layout->addWidget(matrix);
    std::vector<std::uint16_t> values(125);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // i * 0x0101 puts i in both bytes, so 3 gives 0x0303; the largest, 124 * 257 = 31868, fits
        // in 16 bits.
        values[i] = static_cast<std::uint16_t>(i * 0x0101);
    }
    matrix->setValues(0, values);
    window.show();

    RegisterMatrixModel* model = matrix->matrixModel();
    // 125 values over 8 columns need ceil(125 / 8) = 16 rows; the last row holds 125 - 120 = 5
    // values, in columns 0 to 4.
    EXPECT_EQ(model->rowCount(), 16);
    EXPECT_EQ(model->columnCount(), 8);
    EXPECT_TRUE(model->index(15, 4).data().isValid()) << "the last row holds 5 values";
    EXPECT_FALSE(model->index(15, 5).data().isValid());
    // Places past the last value hold no data and cannot be selected or focused.
    EXPECT_EQ(model->flags(model->index(15, 5)), Qt::NoItemFlags);
    // The view stops growing at 400 and scrolls the remaining rows.
    EXPECT_EQ(matrix->height(), 400);
    EXPECT_GT(matrix->verticalScrollBar()->maximum(), 0);
    saveScreenshot(&window, "register-matrix-125");
}

TEST(ValueGrids, EmptyReadsShowAnEmptyAreaWithoutCells) {
    CoilStateGridView coils;
    coils.setStates(0, {});
    ReadRegisterMatrixView* registers = resultsMatrix();
    registers->setValues(0, {});
    EXPECT_EQ(coils.model()->rowCount(), 0);
    EXPECT_EQ(registers->model()->rowCount(), 0);
    // With no cells, the height hint is only the padding, 16, while the coil grid still asks for a
    // width of at least 440.
    EXPECT_EQ(coils.sizeHint().height(), 16) << "only the padding";
    EXPECT_GE(coils.sizeHint().width(), 440);
    EXPECT_EQ(registers->sizeHint().height(), 16);
    delete registers;
}

TEST(CoilGrid, CellsReadAddressAndStateAndLampsAreGreenOrGray) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new CoilStateGridView(&window);
    layout->addWidget(grid);
    // Three coils from address 0x0010: on, off, on.
    grid->setStates(0x0010, {true, false, true});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QStringList expected = {"0x0010 on", "0x0011 off", "0x0012 on"};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(grid->model()->index(0, column).data(Qt::AccessibleTextRole).toString(),
                  expected[column]);
    }
    // Column 3 lies past the three values, so it has no accessible text.
    EXPECT_FALSE(grid->model()->index(0, 3).data(Qt::AccessibleTextRole).isValid());

    const QImage image = grid->viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    for (int column = 0; column < 3; ++column) {
        const QRect cell = grid->visualRect(grid->model()->index(0, column));
        // The lamp's centre is taken 22 points in from the cell's left edge and half an LED size
        // down, then scaled by the device pixel ratio below.
        const QPoint lampCentre(cell.left() + 22, cell.top() + CoilStateGridView::ledSize / 2);
        const QColor colour = pixelAt(image, lampCentre * ratio);
        const QColor wanted = column == 1 ? NamedColours::gray() : NamedColours::green();
        EXPECT_TRUE(near(colour, wanted)) << column << ": " << colour.name().toStdString();
    }
    saveScreenshot(&window, "coil-grid-three");
}

TEST(CoilGrid, TwoThousandCoilsCostNoMoreWidgetsThanEightAndStayWithin400Points) {
    // Builds a fresh window for `count` coils, stores the grid's height through `height` and
    // returns the number of widgets in the window.
    const auto widgetsFor = [](std::size_t count, int* height) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* grid = new CoilStateGridView(&window);
        layout->addWidget(grid);
        std::vector<bool> states(count);
        for (std::size_t i = 0; i < count; ++i) {
            states[i] = i % 3 == 0;
        }
        grid->setStates(0, states);
        window.show();
        *height = grid->height();
        if (count > 8) {
            saveScreenshot(&window, "coil-grid-2000");
        }
        return window.findChildren<QWidget*>().size();
    };
    int smallHeight = 0;
    int largeHeight = 0;
    // The same widget count for 8 and for 2000 coils shows that the cells are painted rather than
    // made as widgets; 2000 coils reach the 400 cap, while 8 stay under 100.
    EXPECT_EQ(widgetsFor(8, &smallHeight), widgetsFor(2000, &largeHeight));
    EXPECT_LT(smallHeight, 100);
    EXPECT_EQ(largeHeight, 400);
}

TEST(LED, PaintsAFilledCircleWithABlackOutlineCentredInItsFrame) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // A green lamp in a 32 by 32 white image, sampled at the centre, on the outline 8 above it,
    // and outside the lamp 12 above it.
    LED(Qt::green, 16, 16).paint(&painter, QRectF(0, 0, 32, 32));
    painter.end();
    EXPECT_TRUE(near(image.pixelColor(16, 16), Qt::green));
    EXPECT_LT(image.pixelColor(16, 8).lightness(), 110) << "the outline at the top edge";
    EXPECT_TRUE(near(image.pixelColor(16, 4), Qt::white)) << "nothing outside the lamp";
}

// What a screen reader finds in the grids: a list of the cells that hold a
// value, none of the empty places after them; a bit reads as a box that is
// ticked or not and that nobody can tick.
TEST(ValueGrids, ScreenReadersFindTheFilledCellsOnly) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* coils = new CoilStateGridView(&window);
    ReadRegisterMatrixView* registers = resultsMatrix(&window);
    layout->addWidget(coils);
    layout->addWidget(registers);
    coils->setStates(0x0010, {true, false, true, false, false, false, false, false, true, false});
    registers->setValues(0x0100, {0x00AB, 0x1234, 0x0001});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* bits = QAccessible::queryAccessibleInterface(coils);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->role(), QAccessible::List);
    EXPECT_EQ(bits->text(QAccessible::Name), QStringLiteral("Bit values"));
    // Ten coils in eight columns take two rows, or 16 places; only the ten that hold a value
    // become accessible children.
    EXPECT_EQ(coils->model()->rowCount() * coils->model()->columnCount(), 16);
    ASSERT_EQ(bits->childCount(), 10) << "two rows of places, ten values";
    EXPECT_EQ(bits->child(10), nullptr);
    for (int cell = 0; cell < 10; ++cell) {
        QAccessibleInterface* bit = bits->child(cell);
        ASSERT_NE(bit, nullptr);
        const bool on = cell == 0 || cell == 2 || cell == 8;
        SCOPED_TRACE(cell);
        EXPECT_EQ(bit->role(), QAccessible::ListItem);
        // Names count up from 0x0010, so cell 8 reads "0x0018 on".
        EXPECT_EQ(bit->text(QAccessible::Name),
                  QString::asprintf("0x%04X %s", 0x10 + cell, on ? "on" : "off"));
        EXPECT_TRUE(bit->state().checkable);
        EXPECT_EQ(bit->state().checked, on);
        EXPECT_TRUE(bit->state().readOnly);
        EXPECT_EQ(bits->indexOfChild(bit), cell);
        EXPECT_EQ(bit->parent(), bits);
    }

    QAccessibleInterface* values = QAccessible::queryAccessibleInterface(registers);
    ASSERT_EQ(values->childCount(), 3);
    // Child 1 sits at 0x0100 + 1 = 0x0101.
    EXPECT_EQ(values->child(1)->text(QAccessible::Name), QStringLiteral("0x0101 value 0x1234"));
    EXPECT_FALSE(values->child(1)->state().checkable);
    // Found where it is drawn.
    const QRect place = values->child(2)->rect();
    // childAt at the centre of the cell's screen rectangle finds that same cell.
    EXPECT_EQ(values->childAt(place.center().x(), place.center().y()), values->child(2));

    // A new read with fewer values has fewer cells.
    coils->setStates(0, {true});
    // The interface follows the model, so one value leaves one child.
    EXPECT_EQ(bits->childCount(), 1);
    EXPECT_TRUE(bits->child(0)->state().checked);
}
