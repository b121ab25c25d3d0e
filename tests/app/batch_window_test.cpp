// The batch add window on a main window: couriers the number recognition
// finds filled in where the line gave none, the user's choice kept, and a
// number another writer saved meanwhile left out of the one store write.
#include "tests/app/main_window_fixture.h"

#include "app/batch_window.h"
#include "base/notices.h"
#include "couriers/catalogue.h"
#include "saved/saved_numbers.h"
#include "saved/saved_rows_model.h"
#include "saved/store/record_store.h"
#include "saved/store/store_location.h"
#include "text/gbk_codec.h"

#include <QPlainTextEdit>
#include <QTableWidget>

#include <atomic>
#include <map>

namespace kesvane::testing {
namespace {

class BatchWindowTest : public MainWindowFixture {
protected:
    // A recognition that knows the numbers in `known` (number, catalogue
    // row) and counts what it is asked.
    NumberRecognition recognition(std::map<std::string, int> known) {
        return {[] { return true; },
                [this, known](const std::string& number,
                              const RequestControl&) -> Outcome<std::vector<AutonumberCandidate>> {
                    ++asked;
                    const auto found = known.find(number);
                    if (found == known.end()) {
                        return std::vector<AutonumberCandidate>{};
                    }
                    return std::vector<AutonumberCandidate>{{"code", "", 0, found->second}};
                }};
    }

    static QString cell(const BatchWindow& batch, int row, int column) {
        const QTableWidgetItem* item = batch.controls().table->item(row, column);
        return item ? item->text() : QString();
    }

    std::atomic<int> asked{0};
};

TEST_F(BatchWindowTest, RecognitionFillsOnlyCouriersTheLinesLeftOpen) {
    BatchWindow batch(window->saved_numbers(), message_box_notices(),
                      recognition({{"9876543210", 3}, {"7512345678901", 4}}));
    batch.controls().paste->setPlainText(
        QString::fromUtf8("9876543210\n7512345678901\t中通\nEA123456785CN\n1111122222\n"));
    batch.read_paste();
    ASSERT_TRUE(wait_until([&] { return cell(batch, 0, 1) == QString::fromUtf8("韵达"); }))
        << cell(batch, 0, 1).toStdString();
    EXPECT_EQ(cell(batch, 1, 1), QString::fromUtf8("中通")) << "the line's courier stands";
    EXPECT_EQ(cell(batch, 2, 1), QString::fromUtf8("EMS")) << "the rules are certain";
    EXPECT_EQ(cell(batch, 3, 1), QString()) << "nobody knew it";
    EXPECT_EQ(asked.load(), 2) << "only the numbers without a courier are asked";
}

TEST_F(BatchWindowTest, ANumberSavedMeanwhileIsLeftOutOfTheOneWrite) {
    BatchWindow batch(window->saved_numbers(), message_box_notices(), recognition({}));
    batch.controls().paste->setPlainText(
        QString::fromUtf8("DB2000001 申通\nDB2000002, 圆通, 书\nDB2000003\t德邦\n"));
    batch.read_paste();
    ASSERT_EQ(batch.controls().table->rowCount(), 3);
    {
        // Another copy of the program saves one of them while the window is open.
        RecordStore other;
        ASSERT_TRUE(other.open(store_path()));
        ASSERT_TRUE(other.append_records({{"DB2000002", gbk("圆通"), ""}}));
    }
    batch.add_all();
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].text, "添加成功！共添加 2 个单号，另有 1 个已经保存过了。");
    const auto stored = read_store_file(store_path());
    ASSERT_TRUE(stored.ok());
    std::vector<std::string> numbers;
    for (const TrackingRecord& record : stored.value()) {
        numbers.push_back(record.number);
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"DB2000002", "DB2000001", "DB2000003"}));
    EXPECT_EQ(window->saved_numbers().rows().rowCount(), 3) << "the list shows the file";
}

} // namespace
} // namespace kesvane::testing
