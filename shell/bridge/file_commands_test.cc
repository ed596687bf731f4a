/*
 * Drives the save command end to end through a fake picker against a per-process temporary folder.
 * It checks the path answered, the name offered to the dialog and the bytes written. It also
 * covers cancellation and each failure path.
 */
#include "shell/bridge/file_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/base64.h"

namespace troka::shell {
namespace {

namespace fs = std::filesystem;

// The dialog's answer, and the name it was opened on.
struct FakePickers : FilePickers {
  // What pickSavePath answers; nullopt plays a closed dialog.
  std::optional<std::string> answer;
  std::string suggested;
  Result<std::optional<std::string>> pickVideo() override { return std::optional<std::string>(); }
  Result<std::optional<std::string>> pickDirectory() override { return std::optional<std::string>(); }
  Result<std::optional<std::string>> pickSavePath(const std::string& name) override {
    suggested = name;
    return answer;
  }
};

TEST(FileCommandsTest, SavesWhereTheDialogSaysOrNowhere) {
  const fs::path dir = fs::temp_directory_path() / ("troka-save-" + std::to_string(getpid()));
  fs::create_directories(dir);
  FakePickers pickers;
  CommandTable table;
  registerFileCommands(table, &pickers);
  // A byte-order mark, CRLF endings and accented UTF-8 text check that nothing changes on the way
  // through base64 and the file.
  const std::string csv = "\xEF\xBB\xBFJoueur;PTS\r\nLéa;12\r\n";
  const Json args = {{"name", "../../BCV_vs_Pau.csv"}, {"mime", "text/csv"}, {"data", base64Encode(csv)}};

  pickers.answer = (dir / "box.csv").string();
  const Result<Json> saved = table.invoke("troka_save_file", args);
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  EXPECT_EQ((*saved)["path"], (dir / "box.csv").string());
  EXPECT_EQ(pickers.suggested, "BCV_vs_Pau.csv") << "the dialog is offered a plain file name";
  std::ifstream in(dir / "box.csv", std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  EXPECT_EQ(read.str(), csv) << "written byte for byte";

  pickers.answer = std::nullopt;
  EXPECT_EQ((*table.invoke("troka_save_file", args))["cancelled"], true);

  // This folder is never created, so opening the temporary file fails.
  pickers.answer = (dir / "missing-folder" / "box.csv").string();
  EXPECT_FALSE(table.invoke("troka_save_file", args).ok()) << "a folder that is not there is an error, not a success";
  // "%%%" is not base64, so decoding fails before the picker is asked.
  EXPECT_FALSE(table.invoke("troka_save_file", {{"name", "a.csv"}, {"data", "%%%"}}).ok());

  CommandTable windowless;
  registerFileCommands(windowless, nullptr);
  // The same valid arguments are refused here only because there are no pickers.
  EXPECT_FALSE(windowless.invoke("troka_save_file", args).ok());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace troka::shell
