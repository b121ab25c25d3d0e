// A store that cannot be written: the user sees the box the program has
// always shown, and the cause, with its errno, goes to the store's log
// category. Each case runs the program in a child process (see
// store_failure_helper.cpp).
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

struct HelperRun {
    std::string out;
    std::string err;
    int exit_code = -1;
};

HelperRun run_helper(const char* mode) {
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("kesvane.store.info=true"));
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(KESVANE_STORE_FAILURE_HELPER), {QString::fromUtf8(mode)});
    helper.waitForFinished(60000);
    return {helper.readAllStandardOutput().toStdString(),
            helper.readAllStandardError().toStdString(), helper.exitCode()};
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(StoreFailureTest, ReadOnlyStoreShowsTheDeleteFailureAndLogsWhy) {
    const HelperRun run = run_helper("read-only");
    SCOPED_TRACE(run.out + run.err);
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_TRUE(contains(run.out, "49|删除提示|您确认删除单号吗？\n"));
    EXPECT_TRUE(contains(run.out, "64|删除失败|删除失败！\n"));
    EXPECT_TRUE(contains(run.out, "rows 2\n"));
    // Root meets the read-only mount, another user the missing permission.
    const std::string code = " (code " + std::to_string(::geteuid() == 0 ? EROFS : EACCES) + ")";
    EXPECT_TRUE(contains(run.err, "kesvane.store: deleting a number: write failed: "));
    EXPECT_TRUE(contains(run.err, std::strerror(::geteuid() == 0 ? EROFS : EACCES) + code));
}

TEST(StoreFailureTest, FullDiskShowsTheImportFailureAndLogsWhy) {
    const HelperRun run = run_helper("size-limit");
    SCOPED_TRACE(run.out + run.err);
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_TRUE(contains(run.out, "65|导入单号|将添加 2 个单号，跳过 0 个。是否继续？\n"));
    EXPECT_TRUE(contains(run.out, "48|导入单号|导入失败！单号文件没有改变。\n"));
    EXPECT_TRUE(contains(run.out, "rows 2\n"));
    EXPECT_TRUE(contains(run.err, "kesvane.store: importing: rewrite failed: "));
    EXPECT_TRUE(contains(run.err, std::string(std::strerror(EFBIG)) + " (code " +
                                      std::to_string(EFBIG) + ")"));
}

} // namespace
