/*
 * Turns the platform's file operations into DOS-style calls that mostly return an error literal
 * instead of raising a failure. A search takes the whole directory listing once and then steps
 * through that copy, so Find_First must fill the state before Find_Next reads it. Find_Nth and
 * File_Exists are built on these two, and they can still raise. Deleting, renaming and sorting
 * catch the platform's failures and name a fallback literal that suits the operation.
 */
#include "lib/DiskZND.h"

#include <algorithm>

#include "lib/StatZN.h"
#include "platform/Failures.h"
#include "platform/Sort.h"
#include "platform/Sysop_Log.h"

namespace DiskZND {

namespace {

// The DOS packed date and time words of a write time; outside 1980..2107 the
// nearest time DOS can store.
void Pack(const Files::Entry_Type& Entry, unsigned& Date, unsigned& Time) {
  if (Entry.Year < 1980) {
    Date = (1u << 5) | 1u;
    Time = 0;
  } else if (Entry.Year > 2107) {
    // The last time the words can hold, 2107-12-31 23:59:58; seconds are stored halved, so 29
    // stands for 58.
    Date = (127u << 9) | (12u << 5) | 31u;
    Time = (23u << 11) | (59u << 5) | 29u;
  } else {
    // 1994-03-15 packs to 14 * 512 + 3 * 32 + 15 = 7279, and 13:45:31 to 13 * 2048 + 45 * 32 + 15
    // = 28079.
    Date = (static_cast<unsigned>(Entry.Year - 1980) << 9) | (static_cast<unsigned>(Entry.Month) << 5) |
           static_cast<unsigned>(Entry.Day);
    Time = (static_cast<unsigned>(Entry.Hour) << 11) | (static_cast<unsigned>(Entry.Minute) << 5) |
           static_cast<unsigned>(Entry.Second / 2);
  }
}

// The time goes through the packed words and back, so Info shows only what DOS could store:
// 13:45:31 comes out as 13:45:30.
void Convert(const Files::Entry_Type& Entry, File_Info_Type& Info) {
  Info = File_Info_Type{};
  Info.Name = Entry.Name.substr(0, 12);
  Info.Name.resize(12, ' ');
  Info.Attributes.Read_Only = Entry.Read_Only;
  Info.Attributes.Archive = Entry.Archive;
  unsigned Date = 0, Time = 0;
  Pack(Entry, Date, Time);
  Info.Hour = static_cast<std::int16_t>(Time / 2048);
  Info.Minute = static_cast<std::int16_t>((Time / 32) % 64);
  Info.Second = static_cast<std::int16_t>((Time % 32) * 2);
  Info.Hundredths = 0;
  Info.Year = static_cast<std::int16_t>(Date / 512 + 1980);
  Info.Month = static_cast<std::int16_t>((Date / 32) % 16);
  Info.Day = static_cast<std::int16_t>(Date % 32);
  // A size beyond 32 bits signed is shown as 2147483647 instead of wrapping to a wrong or negative
  // number.
  Info.Size = static_cast<std::int32_t>(std::min<std::int64_t>(Entry.Size, INT32_MAX));
}

}  // namespace

void Find_First(const std::string& Template, Find_State_Type& State, File_Info_Type& Info,
                DOS_Error_Type& Error, const File_Attributes_Type&) {
  // The reset lets a used State start a new walk, and leaves it empty if the listing fails.
  State = Find_State_Type{};
  try {
    State.Entries = Files::List(Template);
  } catch (const Failure_Type& Failure) {
    Error = Failures::Literal_Of(Failure, DOS_Error_Type::PATH_NOT_FOUND);
    return;
  }
  Find_Next(State, Info, Error);
}

void Find_Next(Find_State_Type& State, File_Info_Type& Info, DOS_Error_Type& Error) {
  // The position stays at the end, so further calls keep giving NO_MORE_FILES; Info is then left
  // untouched.
  if (State.Position >= State.Entries.size()) {
    Error = DOS_Error_Type::NO_MORE_FILES;
    return;
  }
  Convert(State.Entries[State.Position++], Info);
  Error = DOS_Error_Type::OK;
}

void Find_Nth(const std::string& Template, int N, File_Info_Type& Info, DOS_Error_Type& Error,
              const File_Attributes_Type& Attributes) {
  // Raised outside the try block, so a bad N is not reported on the console.
  if (N < 1) throw Range_Error_Type("DiskZND.Find_Nth: N below 1");
  try {
    Find_State_Type State;
    Find_First(Template, State, Info, Error, Attributes);
    // Each call lists the directory anew and steps N - 1 times, so entries added or deleted
    // between calls can shift what N means.
    for (int Step = 1; Step < N && Error == DOS_Error_Type::OK; ++Step) Find_Next(State, Info, Error);
  } catch (...) {
    StatZN::Report_Exception("DiskZND.Find_Nth", "Unknown");
    throw;
  }
}

bool File_Exists(const std::string& Name) {
  File_Info_Type Info;
  DOS_Error_Type Error = DOS_Error_Type::OK;
  Find_Nth(Name, 1, Info, Error, File_Attributes_Type{});
  if (Error == DOS_Error_Type::OK) return true;
  if (Error == DOS_Error_Type::NO_MORE_FILES) return false;
  throw Name_Error_Type(Name, Error, 0);
}

void Delete(const std::string& Name, DOS_Error_Type& Error) {
  try {
    Files::Delete(Name);
    Error = DOS_Error_Type::OK;
  } catch (const Failure_Type& Failure) {
    Error = Failures::Literal_Of(Failure, DOS_Error_Type::ACCESS_DENIED);
  }
}

DOS_Error_Type Rename(const std::string& Old_Name, const std::string& New_Name) {
  try {
    Files::Rename(Old_Name, New_Name);
    return DOS_Error_Type::OK;
  } catch (const Failure_Type& Failure) {
    return Failures::Literal_Of(Failure, DOS_Error_Type::ACCESS_DENIED);
  }
}

DOS_Error_Type Sort_File(const std::string& In, const std::string& Out, int Key_Column) {
  // A failure is recorded with what was being done, and shown as its literal.
  const auto Failed = [](const char* What, const Failure_Type& Failure, DOS_Error_Type Fallback) {
    Sysop_Log::Failed(What, Failure);
    return Failures::Literal_Of(Failure, Fallback);
  };
  std::string Sorted;
  try {
    // The sorted text is complete in memory before Out is touched. In both try blocks the
    // Name_Error_Type handler must come first, because the Failure_Type handler would take those
    // failures too.
    Sorted = Sort::Sorted_Lines(In, Key_Column);
  } catch (const Name_Error_Type& Failure) {
    return Failed("sorting", Failure, DOS_Error_Type::FILE_NOT_FOUND);
  } catch (const Failure_Type& Failure) {
    return Failed("sorting", Failure, DOS_Error_Type::READ_ERROR);
  }
  try {
    // A derived file, rebuilt by every sort: replaced whole, but not worth a sync.
    Files::Replace_Text(Out, Sorted, Files::Durability_Type::DEFERRED);
  } catch (const Name_Error_Type& Failure) {
    return Failed("writing the sorted lines", Failure, DOS_Error_Type::PATH_NOT_FOUND);
  } catch (const Failure_Type& Failure) {
    return Failed("writing the sorted lines", Failure, DOS_Error_Type::WRITE_ERROR);
  }
  return DOS_Error_Type::OK;
}

std::string Image(DOS_Error_Type Error) { return Dos_Error::Image(Error); }

}  // namespace DiskZND
