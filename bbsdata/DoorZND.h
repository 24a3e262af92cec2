// The drop file Door.Sys: the caller and the connection as the BBS describes
// them, one value per line. Read once at start-up, never written.
#pragma once

#include <cstdint>
#include <string>

namespace DoorZND {

// The caller's port; COM0 is local. Boards on multi-port cards name ports
// far past COM4: all of those are COM_OTHER, their number in Com_Name.
enum class Com_Port_Type { COM0, COM1, COM2, COM3, COM4, COM_OTHER };

// The lines the program keeps (comment: the line). Text fields but Com_Name
// are exactly their width, NUL where the line was shorter.
struct Door_Sys_Type {
  Com_Port_Type Com = Com_Port_Type::COM0;  // 1
  std::string Com_Name = "COM0";             // 1, "COM" and the port's digits as written
  std::int32_t BAUD = 0;                     // 2
  std::int16_t Data_Bits = 0;                // 3, 1..32767
  std::int16_t Stop_Bits = 0;                // 4
  std::string Name_Full;                     // 10, 60 characters: the caller's identity
  std::string From;                          // 11, 60
  std::string Phone_V;                       // 12, 12
  std::string Phone_D;                       // 13, 12
  std::string Password;                      // 14, 60; held, never shown or used
  std::int16_t Time_Left = 0;                // 19
  std::int16_t Lines_Page = 0;               // 21
  std::int16_t Last_Conf = 0;                // 24
  std::string Exp_Date;                      // 25, 8
  char Protocol = '\0';                      // 27
  std::int32_t Uploads = 0;                  // 28
  std::int32_t Downloads = 0;                // 29
  std::int32_t DayKTotal = 0;                // 30
  std::int32_t DayKMax = 0;                  // 31
  std::string Birthday;                      // 32, 8
  std::string Name_1st;                      // 35, 60
  std::string Alias;                         // 36, 60
  std::string User_Since;                    // 43, 8
  std::int32_t Upld_Kb = 0;                  // 48
  std::string Comment_1;                     // 50, 60
  std::int16_t Msgs_Writ = 0;                // 52
};

// Com and Com_Name to COM0, numbers to 0, every other text field to NULs of
// its width.
void Initialize(Door_Sys_Type& Door);

// Reads Door.Sys from the working directory into Door. Line 23 (the
// conferences) is skipped whole with a console note. On any failure, a
// missing file included, writes "Error in Door_Sys, Line N." (N the line
// being read, 0 before the first) and passes the failure on; Door must not be
// used then. A field whose line is missing keeps its value.
void Load(Door_Sys_Type& Door);

}  // namespace DoorZND
