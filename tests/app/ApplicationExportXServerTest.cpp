// The export openers of the running application: an example project never reaches an export window.

#include "app/dialogs/UIMidiExportWindow.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/services/ExampleProjectsPkgReader.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"
#include "tests/app/ApplicationXServerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class ApplicationExportXServerTest : public AppTest::ApplicationXServerFixture {};

TEST_F(ApplicationExportXServerTest, AnExampleProjectIsNeverExported) {
    start();
    ASSERT_TRUE(acknowledgeFirstUse());
    ASSERT_TRUE(pumpUntil([&] { return m_app->getMainWindow() != nullptr; }));
    const std::string package =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources" / "examples.pkg").string();
    Qvk::ExampleProjectsPkgReader reader{Orv::U8String(package.c_str())};
    const Qvk::ExampleProjectsPkgReader::File* entry = reader.findFile(Orv::U8String("welcome-demo"));
    ASSERT_NE(entry, nullptr) << package;
    m_app->openExampleProject(*entry);
    ASSERT_NE(m_app->getEditor()->getProject(), nullptr);
    ASSERT_TRUE(m_app->getEditor()->getProject()->isExampleProject());

    Qvk::ExportMidiFile(m_app->getMainWindow());
    const std::string id = waitForMessage("提示");
    ASSERT_FALSE(id.empty());
    EXPECT_STREQ(message()->getText().data(), "抱歉，示例工程仅可参考学习使用，不可导出");
    key(id, "Return");
    EXPECT_TRUE(pumpUntil([&] { return message() == nullptr; })) << "no dialog followed the refusal";
    EXPECT_TRUE(openWindows<Qvk::UIMidiExportWindow>().empty());
}

} // namespace
