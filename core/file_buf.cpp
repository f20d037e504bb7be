/*
 * Keeps a whole file as one byte string that LoadFromFile fills, Append and the text methods
 * change, and SaveToFile writes back whole. loaded_ decides whether non-empty data may be saved.
 * The text class walks the data by its public 1-based Position, where each line ends at its CR and
 * Size + 1 means past the end.
 */
#include "core/file_buf.h"

#include <algorithm>

#include "platform/host.h"
#include "util/cp1251.h"
#include "platform/files.h"
#include "util/notify.h"
#include "util/paths.h"

namespace kessik {

bool TFileInString::LoadFromFile(std::string_view path, std::uint64_t largest) {
  data_.clear();
  readFailed_ = false;
  auto host = platform::toHost(path);
  auto status = host ? platform::readWholeFile(*host, data_, largest) : platform::ReadStatus::Missing;
  // Taken right after the read, so that nothing done later can replace the failure being reported.
  const platform::SystemError why = platform::lastFailure();
  // A path with no host form counts as Missing too; Missing leaves loaded_ as it was, and every
  // other status counts as loaded.
  if (status == platform::ReadStatus::Missing) {
    messageBox(ru("Ошибка! Типа не могу открыть файл, т.к. открывать то нечего. Проверьте пути."));
    return false;
  }
  loaded_ = true;
  if (status == platform::ReadStatus::CannotOpen) {
    data_.clear();
    readFailed_ = true;
    messageBoxEx("Error, loading" + std::string(path) + platform::failureLine(platform::FileDeed::Read, path, why),
                 "Error", Icon::Error);
  }
  return true;
}

bool TFileInString::SaveToFile(std::string_view path) {
  // Empty data is written even when nothing was ever loaded. Non-empty data needs a load, Clear or
  // Assign first; AppendByte and Append alone do not allow saving.
  if (!data_.empty() && !loaded_) {
    messageBox(ru("МЛИН, кароче в обьект класа еще ни разу ниче не грузилось! А сохранять то чего блин??? "
                  "Типа ошибка, ниче не сохранилось :("));
    return false;
  }
  std::string folder = folderPart(path);
  if (!folder.empty()) createFolderTree(folder);
  auto host = platform::toHost(path);
  if (!host || !platform::writeFileReplacing(*host, data_)) {
    const auto why = host ? platform::lastFailure() : platform::failureOf(platform::Failure::NoDrive);
    messageBoxEx("Error, Saving" + std::string(path) + platform::failureLine(platform::FileDeed::Write, path, why),
                 "Error", Icon::Error);
    return false;
  }
  if (!data_.empty()) loaded_ = true;
  return true;
}

void TFileInString::Clear() {
  data_.clear();
  loaded_ = true;
}

ByteString TFileInString::CopyBytes(std::int64_t count, std::int64_t position) const {
  // Comparing count with Size - (position - 1) avoids adding them, so no sum can overflow. With
  // Size 10 and position 8, count 3 gives bytes 8..10, and count 4 gives empty.
  if (count < 0 || position < 1 || position - 1 > Size() || count > Size() - (position - 1)) return {};
  return data_.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(count));
}

void TTextFileInString::AppendLine(std::string_view text) {
  data_ += text;
  data_ += "\r\n";
}

std::int64_t TTextFileInString::LineEnd(std::int64_t position) const {
  if (position < 1) position = 1;
  if (position > Size()) return Size() + 1;
  // For the data "ab\r\ncd", position 1 finds the CR at index 2 and returns 3, while position 5
  // finds none and returns 7 (Size + 1).
  auto cr = data_.find('\r', static_cast<std::size_t>(position - 1));
  return cr == std::string::npos ? Size() + 1 : static_cast<std::int64_t>(cr) + 1;
}

std::string TTextFileInString::LineAt(std::int64_t position) const {
  if (position < 1 || position > Size()) return {};
  std::int64_t end = LineEnd(position);
  return data_.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(end - position));
}

std::string TTextFileInString::ReadLine() {
  std::string line = LineAt(Position);
  // Position ends on the CR that closed the line: from Position 1 over "ab\r\ncd" this returns
  // "ab" and leaves Position at 3.
  Position = std::max<std::int64_t>(Position, 1) + static_cast<std::int64_t>(line.size());
  if (Position > Size() + 1) Position = Size() + 1;
  return line;
}

std::string TTextFileInString::ReadLineAndSkip() {
  std::string line = ReadLine();
  std::int64_t remaining = Size() + 1 - Position;
  // The two bytes skipped are taken as CR LF without a check, and a lone last byte moves Position
  // to Size + 1.
  if (remaining >= 2)
    Position += 2;
  else if (remaining == 1)
    Position = Size() + 1;
  return line;
}

bool TTextFileInString::AtEnd() {
  if (Position > Size() + 1) Position = Size() + 1;
  return Position == Size() + 1;
}

void TTextFileInString::InsertAt(std::string_view text, std::int64_t position) {
  position = std::clamp<std::int64_t>(position, 1, Size() + 1);
  data_.insert(static_cast<std::size_t>(position - 1), text);
}

void TTextFileInString::ReplaceLineAt(std::string_view text, std::int64_t position) {
  // Size + 1 is allowed: LineEnd gives Size + 1 there, so nothing is replaced and the text is
  // appended.
  if (position < 1 || position > Size() + 1) return;
  std::int64_t end = LineEnd(position);
  data_.replace(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(end - position), text);
}

}  // namespace kessik
