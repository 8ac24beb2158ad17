// varnok-db: creates, shows and prepares configuration databases. Every change goes
// through the same recordset layer as the program, with values bound, never pasted. Without
// a FILE it works on the database the program beside it uses.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/ADO.h"
#include "config/KeyBindings.h"
#include "config/PasswordCipher.h"
#include "config/Schema.h"
#include "config/Secrets.h"
#include "platform/linux/LinuxProcess.h"
#include "platform/linux/RegistryFiles.h"
#include "platform/linux/UserFolders.h"
#include "platform/linux/fido/Fido2Operations.h"

namespace {

using namespace varnok;

constexpr std::string_view kUsage =
    "usage: varnok-db init [FILE] [--password TEXT] [--force] | show [FILE] | add-usb [FILE] ID"
    " | set [FILE] COLUMN VALUE | clear [FILE] TABLE\n"
    "       | bind [FILE] ID CREDENTIAL-ID PUBLIC-KEY | bind-key [FILE] ID | bindings [FILE]\n"
    "without FILE: the program's own database (beside it, else in $XDG_CONFIG_HOME/varnok/)";

struct UsageError {};

// The database the program beside this tool uses; a user's first use is given the delivered
// one, as the program's first start is.
std::string DefaultFile() {
  platform::LinuxProcess process;
  return platform::InFolder(process.SettingsDirectory(), platform::kDatabaseFile);
}

// Where init puts the program's database: its folder is made, the file left to init.
std::string NewDefaultFile() {
  platform::LinuxProcess process;
  const platform::ProgramFolders folders = platform::FoldersOf(process.ExeDirectory());
  if (folders.Installed()) platform::MakeFolders(folders.settings);
  return platform::InFolder(folders.settings, platform::kDatabaseFile);
}

// A Config column named as in the file, found ignoring letter case.
std::string_view ConfigColumn(std::string_view name) {
  for (std::string_view column : config::kConfigColumns) {
    if (column.size() == name.size() && std::equal(column.begin(), column.end(), name.begin(),
                                                   [](unsigned char a, unsigned char b) {
                                                     return std::tolower(a) == std::tolower(b);
                                                   })) {
      return column;
    }
  }
  throw ado::Error("no Config column " + std::string(name));
}

int Init(const std::vector<std::string_view>& args, const config::Secrets& secrets) {
  std::optional<std::string_view> file;
  std::string_view password;
  bool force = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--force") {
      force = true;
    } else if (args[i] == "--password" && i + 1 < args.size()) {
      password = args[++i];
    } else if (args[i].starts_with("--") || file) {
      throw UsageError{};
    } else {
      file = args[i];
    }
  }
  const std::string path = file ? std::string(*file) : NewDefaultFile();
  if (!force && std::filesystem::exists(path)) {
    throw ado::Error(path + ": the file exists already (--force replaces it)");
  }
  // The stored format would drop the other characters, leaving a shorter password or none.
  if (!cipher::IsStorable(password)) {
    throw ado::Error(
        "the password may hold only printable ASCII characters (letters, digits, space and "
        "the symbols from ! to ~); nothing written");
  }
  const std::string stored = cipher::EncryptText(secrets.cipherKey, password);
  config::CreateDeliveredDatabase(path, secrets.databasePassword, stored, force);
  return 0;
}

void PrintValue(std::string_view name, const std::optional<std::string>& value) {
  std::cout << name << ' ';
  if (value) {
    std::cout << '"' << *value << "\"\n";
  } else {
    std::cout << "NULL\n";
  }
}

int Show(ado::Connection& db) {
  ado::Recordset config;
  config.Open(ado::Source::Table("Config"), db);
  if (!config.IsBOF()) {
    for (std::string_view column : config::kConfigColumns) PrintValue(column, config.Field(column));
  }
  ado::Recordset devices;
  devices.Open(ado::Source::Table("UsbInfo"), db);
  for (; !devices.IsEOF(); devices.MoveNext()) {
    PrintValue("UsbDeviceID", devices.Field("UsbDeviceID"));
  }
  return 0;
}

int AddUsb(ado::Connection& db, std::string_view id) {
  ado::Recordset rs;
  rs.Open(ado::Source::Table("UsbInfo"), db);
  rs.AddNew();
  rs.Update("UsbDeviceID", id);
  return 0;
}

int Set(ado::Connection& db, std::string_view name, std::string_view value) {
  const std::string_view column = ConfigColumn(name);
  ado::Recordset rs;
  rs.Open(ado::Source::Table("Config"), db);
  if (rs.IsBOF()) throw ado::Error("the table Config has no row");
  rs.Update(column, value);
  return 0;
}

void RequireRegistered(ado::Connection& db, std::string_view id) {
  ado::Recordset rs;
  rs.Open(ado::Source::Where("UsbInfo", "UsbDeviceID", id), db);
  if (rs.IsBOF()) throw ado::Error("the device " + std::string(id) + " is not registered");
}

// Binds a registered device to a credential made elsewhere: its id and its ES256 public key
// (the uncompressed point) in hex.
int Bind(ado::Connection& db, std::string_view id, std::string_view credential,
         std::string_view publicKey) {
  const auto credentialId = config::FromHex(credential);
  if (!credentialId || credentialId->empty())
    throw ado::Error("the credential id must be hex digits, two for each byte");
  const auto point = config::FromHex(publicKey);
  if (!point || point->size() != 65 || (*point)[0] != 0x04)
    throw ado::Error("the public key must be an uncompressed P-256 point: 65 bytes in hex, 04...");
  RequireRegistered(db, id);
  config::StoreKeyBinding(db, {std::string(id), *credentialId, *point});
  return 0;
}

// Binds a registered device to a new credential made on the security key under it now; the
// user touches the key, which then proves the credential once without a touch.
int BindKey(ado::Connection& db, std::string_view id) {
  RequireRegistered(db, id);
  platform::Fido2Operations key;
  const std::string device(id);
  if (!key.IsSecurityKey(device)) throw ado::Error("no security key is plugged in under " + device);
  std::cerr << "touch the security key (within " << platform::kTouchTimeoutMs / 1000 << " s)\n";
  const platform::BindResult r = key.MakeCredential(device, platform::kTouchTimeoutMs);
  switch (r.outcome) {
    case platform::BindOutcome::Done:
      break;
    case platform::BindOutcome::TouchTimedOut:
      throw ado::Error("the key was not touched in time; nothing bound");
    case platform::BindOutcome::Refused:
      throw ado::Error("the key refused: " + r.detail);
    case platform::BindOutcome::NotFido2:
      throw ado::Error("not a FIDO2 key (" + r.detail + "); nothing bound");
    case platform::BindOutcome::Unproven:
      throw ado::Error("the credential made did not check out (" + r.detail + "); nothing bound");
    case platform::BindOutcome::NotSecurityKey:
      throw ado::Error("no security key is plugged in under " + device);
  }
  config::StoreKeyBinding(
      db, {device, r.credential.id, r.credential.publicKey, r.credential.signCount});
  return 0;
}

int Bindings(ado::Connection& db) {
  for (const auto& b : config::ListKeyBindings(db))
    std::cout << "UsbKeyBinding \"" << b.deviceId << "\" " << config::ToHex(b.credentialId) << ' '
              << config::ToHex(b.publicKey) << ' ' << b.signCount << '\n';
  return 0;
}

// Empties a table: a fixture for a damaged file or for no registered device.
int Clear(ado::Connection& db, std::string_view table) {
  if (table != "Config" && table != "UsbInfo") {
    throw ado::Error("no table " + std::string(table) + " (Config or UsbInfo)");
  }
  ado::Recordset rs;
  rs.Open(ado::Source::Table(table), db);
  for (; !rs.IsEOF(); rs.MoveNext()) rs.Delete();
  return 0;
}

int Run(const std::vector<std::string_view>& args) {
  if (args.empty()) throw UsageError{};
  const std::string_view command = args[0];
  const auto secrets = config::Secrets::FromEnvironment();
  if (command == "init") return Init({args.begin() + 1, args.end()}, secrets);

  struct Command {
    std::string_view name;
    size_t arguments;  // after FILE
  };
  constexpr Command kCommands[] = {{"show", 0}, {"add-usb", 1},  {"set", 2},     {"clear", 1},
                                   {"bind", 3}, {"bind-key", 1}, {"bindings", 0}};
  const auto* found = std::ranges::find(kCommands, command, &Command::name);
  if (found == std::end(kCommands)) throw UsageError{};
  // The FILE is there when the arguments are one more than the command takes.
  const bool named = args.size() == 2 + found->arguments;
  if (!named && args.size() != 1 + found->arguments) throw UsageError{};
  const std::string file = named ? std::string(args[1]) : DefaultFile();
  const std::vector<std::string_view> rest(args.begin() + (named ? 2 : 1), args.end());

  const auto db = ado::OpenDatabase(file, secrets.databasePassword);
  if (command == "show") return Show(*db);
  if (command == "add-usb") return AddUsb(*db, rest[0]);
  if (command == "set") return Set(*db, rest[0], rest[1]);
  if (command == "bind") return Bind(*db, rest[0], rest[1], rest[2]);
  if (command == "bind-key") return BindKey(*db, rest[0]);
  if (command == "bindings") return Bindings(*db);
  return Clear(*db, rest[0]);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage << '\n';
    return 0;
  }
  try {
    return Run(args);
  } catch (const UsageError&) {
    std::cerr << kUsage << '\n';
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "varnok-db: " << e.what() << '\n';
    return 1;
  }
}
