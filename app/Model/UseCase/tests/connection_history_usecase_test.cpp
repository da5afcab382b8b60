#include "Model/Gateway/connection_history_io.h"
#include "Model/Gateway/tests/scripted_support_directory_io.h"
#include "Model/UseCase/connection_history_usecase.h"
#include "Utility/service_locator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

ConnectionHistoryInfo entry(const QString& name)
{
    ConnectionHistoryInfo info;
    info.pjName = name;
    info.uniqInfo = name;
    return info;
}

class ConnectionHistoryUseCaseTest : public ::testing::Test {
protected:
    void SetUp() override { ServiceLocator::instance().reset(); }
    void TearDown() override { ServiceLocator::instance().reset(); }

    std::unique_ptr<ConnectionHistoryUseCase> useCaseOver(const std::shared_ptr<ScriptedSupportDirectoryIO>& file)
    {
        auto useCase =
            std::make_unique<ConnectionHistoryUseCase>(std::make_unique<ConnectionHistoryIO>(file, Logger("test")));
        QCoro::waitFor(useCase->init());
        return useCase;
    }

    static void waitUntil(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

TEST_F(ConnectionHistoryUseCaseTest, ChangesGoThroughTheCopyAndAreWrittenWhole)
{
    auto file = std::make_shared<ScriptedSupportDirectoryIO>();
    ConnectionHistoryIO io(file, Logger("test"));
    QCoro::waitFor(io.setConnectionHistory({entry("old").copyWith(0)}));
    auto useCase = useCaseOver(file);

    auto list = useCase->addConnectionHistoryInfo(entry("new"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].pjName, QStringLiteral("new"));
    EXPECT_EQ(QCoro::waitFor(io.getConnectionHistory()), list);

    auto renamed = useCase->updateConnectionHistoryList(list[1].copyWith(std::nullopt, QStringLiteral("Hall")));
    EXPECT_EQ(renamed[1].nickname, QStringLiteral("Hall"));
    EXPECT_EQ(QCoro::waitFor(useCase->getConnectionHistory()), renamed);
}

TEST_F(ConnectionHistoryUseCaseTest, ReadingTheFileDoesNotReplaceTheCopy)
{
    auto file = std::make_shared<ScriptedSupportDirectoryIO>();
    auto useCase = useCaseOver(file);
    useCase->addConnectionHistoryInfo(entry("a"));
    file->text = QStringLiteral("[]");
    EXPECT_TRUE(QCoro::waitFor(useCase->getConnectionHistory()).isEmpty());
    EXPECT_EQ(useCase->addConnectionHistoryInfo(entry("b")).size(), 2) << "the copy still holds a";
}

TEST_F(ConnectionHistoryUseCaseTest, SlowWritesFinishInTheOrderOfTheChanges)
{
    auto file = std::make_shared<ScriptedSupportDirectoryIO>();
    auto useCase = useCaseOver(file);
    file->writeDelays = {60ms, 0ms, 0ms};
    useCase->addConnectionHistoryInfo(entry("a"));
    useCase->addConnectionHistoryInfo(entry("b"));
    auto last = useCase->addConnectionHistoryInfo(entry("c"));
    waitUntil([&] { return file->writes == 3; });
    ASSERT_EQ(file->writes, 3);
    ConnectionHistoryIO io(file, Logger("test"));
    EXPECT_EQ(QCoro::waitFor(io.getConnectionHistory()), last);
}

TEST_F(ConnectionHistoryUseCaseTest, CreateMakesOneInstanceLoadedFromItsFile)
{
    auto file = std::make_shared<ScriptedSupportDirectoryIO>();
    QCoro::waitFor(ConnectionHistoryIO(file, Logger("test")).setConnectionHistory({entry("stored").copyWith(0)}));
    int filesMade = 0;
    auto makeFile = [&] {
        filesMade++;
        return file;
    };
    auto first = QCoro::waitFor(ConnectionHistoryUseCase::create(makeFile));
    auto second = QCoro::waitFor(ConnectionHistoryUseCase::create(makeFile));
    EXPECT_EQ(first, second);
    EXPECT_EQ(filesMade, 1);
    EXPECT_EQ(file->fileName, QStringLiteral("connection_history.json"));
    EXPECT_EQ(first->addConnectionHistoryInfo(entry("new")).size(), 2);
}

} // namespace
