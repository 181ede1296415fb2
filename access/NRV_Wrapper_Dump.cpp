// Wrapper operations of the dump service, the extended FAT dump settings and
// firmware installation.
#include <algorithm>
#include <cctype>

#include "access/NRV_WrapperCall.h"

namespace cimple {

using wrapper::validated;

// Resets the adapter through the library once the port passes validated.
RM_STATUS NRV_MethodWrapper::nrvcimReset(const HBA_NAME& name) {
  return validated(name, "nrvcimReset", [&] { return LRM_ResetHBA(name); });
}

RM_STATUS NRV_MethodWrapper::nrvcimGetRetentionCount(const HBA_NAME& name, HBA_UINT32& count) {
  return validated(name, "nrvcimGetRetentionCount",
                   [&] { return LRM_GetDumpRetentionCount(name, &count); });
}

RM_STATUS NRV_MethodWrapper::nrvcimSetRetentionCount(const HBA_NAME& name, HBA_UINT32 count) {
  return validated(name, "nrvcimSetRetentionCount",
                   [&] { return LRM_SetDumpRetentionCount(name, count); });
}

RM_STATUS NRV_MethodWrapper::nrvcimDeleteDumpFiles(const HBA_NAME& name) {
  return validated(name, "nrvcimDeleteDumpFiles", [&] { return LRM_DeleteDumpFiles(name); });
}

RM_STATUS NRV_MethodWrapper::nrvcimGetDumpDirectory(const HBA_NAME& name, std::string& directory) {
  return validated(name, "nrvcimGetDumpDirectory", [&] {
    // The buffer starts zeroed and the library is told 255 bytes, so the last byte stays NUL and
    // the text is always terminated; directory changes only on success.
    char text[256] = {};
    const RM_STATUS status = LRM_GetDumpDirectoryA(name, text, sizeof text - 1);
    if (status == RM_STATUS_SUCCESS) directory = text;
    return status;
  });
}

RM_STATUS NRV_MethodWrapper::nrvcimSetDumpDirectory(const HBA_NAME& name,
                                                    const std::string& directory) {
  return validated(name, "nrvcimSetDumpDirectory",
                   [&] { return LRM_SetDumpDirectory(name, directory.c_str()); });
}

RM_STATUS NRV_MethodWrapper::nrvcimDumpDiagnostic(const HBA_NAME& name, HBA_INT32 snapshotMode) {
  return validated(name, "nrvcimDumpDiagnostic", [&] {
    // Only -1 picks the plain dump; every other value, other negative ones included, is passed as
    // the mode of the extended dump.
    if (snapshotMode == -1) return LRM_GenerateDump(0, name);
    return LRM_GenerateEfdDump(name, snapshotMode, 0);
  });
}

RM_STATUS NRV_MethodWrapper::nrvcimRetrieveFATDump(const HBA_NAME& name, std::string& fileName) {
  return validated(name, "nrvcimRetrieveFATDump", [&] {
    char text[256] = {};
    // Same terminated-buffer pattern as the dump directory; fileName is left alone when the
    // library fails.
    const RM_STATUS status = LRM_RetrieveFATDump2(name, text, sizeof text - 1);
    if (status == RM_STATUS_SUCCESS) fileName = text;
    return status;
  });
}

namespace {

// Letters and digits of an identifier text, upper-cased: "02-11-22..." and
// "021122..." name the same port.
std::string identifierDigits(const std::string& text) {
  // Only hexadecimal digits survive, upper-cased: "0a-1B:cc" gives "0A1BCC", and a letter outside
  // a-f such as 'g' is dropped as well.
  std::string digits;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c)))
      digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return digits;
}

// A port the library lists as a dead NIC port: its MAC (first six bytes) or
// its full name matches the entry.
bool isDeadNicPort(const HBA_NAME& name) {
  std::vector<std::string> dead;
  // When the dead-port list cannot be read, the port counts as not dead, so the core dump is
  // refused for a port that fails Validatewwpn.
  if (NRV_MethodWrapper::GetDeadNICPorts(dead) != RM_STATUS_SUCCESS) return false;
  char plain[kHbaNamePlainSize];
  // The comparison is exact, so a match needs the name text in the same upper-case, separator-free
  // form that identifierDigits produces.
  const std::string full = HBAName2string(name, plain);
  // The first twelve hex characters are the six MAC bytes; a name text shorter than that is taken
  // whole.
  const std::string mac = full.substr(0, 12);
  for (const std::string& entry : dead) {
    const std::string digits = identifierDigits(entry);
    if (digits == full || digits == mac) return true;
  }
  return false;
}

}  // namespace

// Does not use validated: a port that fails Validatewwpn may still be dumped when isDeadNicPort
// matches, so the check and its error log are done by hand here.
RM_STATUS NRV_MethodWrapper::nrvcimGetCoreDump(const HBA_NAME& name, const std::string& options) {
  NRV_LOG(NRV_DBG, "Entering NRV_MethodWrapper::nrvcimGetCoreDump");
  // A port that went down no longer answers as a local adapter; the library
  // still takes a core dump of it when it lists it as dead.
  if (Validatewwpn(name) != 0 && !isDeadNicPort(name)) {
    NRV_LOG(NRV_ERR, "INVALID wwpn");
    return RM_STATUS_ERROR;
  }
  NRV_LOG(NRV_DBG, "GenerateCoreDump options: %s", options.c_str());
  const RM_STATUS status = LRM_GenerateCoreDump(name, options.c_str());
  // RM_STATUS_REBOOT_REQUIRED is treated as success for logging, but it is still returned so the
  // caller learns a reboot is due.
  if (status != RM_STATUS_SUCCESS && status != RM_STATUS_REBOOT_REQUIRED) {
    NRV_LOG(NRV_ERR, "NRV_MethodWrapper::nrvcimGetCoreDump failed with %d",
            static_cast<int>(status));
    logStatus(status);
  }
  return status;
}

RM_STATUS NRV_MethodWrapper::GetDumpFileNames(const HBA_NAME& name,
                                              std::vector<std::string>& files) {
  return validated(name, "GetDumpFileNames", [&] {
    // files is emptied first, so every failure leaves it empty.
    files.clear();
    std::vector<uint8_t> buffer;
    auto attempt = [&](HBA_UINT32 capacity) {
      // Buffer layout: a 32-bit count word followed by capacity name slots of
      // RM_DUMP_FILE_NAME_SIZE bytes each; the count word carries the capacity in and the
      // library's count out.
      buffer.assign(sizeof(HBA_UINT32) + capacity * RM_DUMP_FILE_NAME_SIZE, 0);
      std::memcpy(buffer.data(), &capacity, sizeof capacity);
      return LRM_GetDumpFileNames(name, buffer.data());
    };
    const HBA_UINT32 initial = 4;
    RM_STATUS status = attempt(initial);
    // On RM_STATUS_ERROR_MORE_DATA the count word holds how many names exist; a report of 9 means
    // a second try with 9 slots.
    if (status == RM_STATUS_ERROR_MORE_DATA) {
      HBA_UINT32 needed = 0;
      std::memcpy(&needed, buffer.data(), sizeof needed);
      // A reported count not above 4 would retry at the same size, so the original status is
      // returned instead.
      if (needed <= initial) return status;
      // A count no adapter keeps is not believed: it would size the buffer.
      if (needed > kMaxDumpFiles) {
        NRV_LOG(NRV_ERR, "GetDumpFileNames: the library claims %u dump files, more than %u",
                static_cast<unsigned>(needed), static_cast<unsigned>(kMaxDumpFiles));
        return status;
      }
      // Only one retry: a second RM_STATUS_ERROR_MORE_DATA is returned as the result.
      status = attempt(needed);
    }
    if (status != RM_STATUS_SUCCESS) return status;
    HBA_UINT32 count = 0;
    std::memcpy(&count, buffer.data(), sizeof count);
    // The loop stops at the slots actually allocated, so a count of 9 over a 4-slot buffer reads 4
    // names.
    const size_t room = (buffer.size() - sizeof(HBA_UINT32)) / RM_DUMP_FILE_NAME_SIZE;
    for (size_t i = 0; i < std::min<size_t>(count, room); ++i) {
      const char* entry = reinterpret_cast<const char*>(buffer.data() + sizeof(HBA_UINT32) +
                                                        i * RM_DUMP_FILE_NAME_SIZE);
      files.push_back(wrapper::fieldText(entry, RM_DUMP_FILE_NAME_SIZE));
    }
    return status;
  });
}

RM_STATUS NRV_MethodWrapper::GetExtFATAdvancedData(const HBA_NAME& name,
                                                   std::vector<uint8_t>& record) {
  return validated(name, "GetExtFATAdvancedData", [&] {
    // The event-log configuration is read with readSized from a 4096-byte first buffer, and record
    // keeps the raw bytes.
    return wrapper::readSized(record, 4096, [&](void* buffer, HBA_UINT32* size) {
      return LRM_Get_VG_EventLogConfigDataAll(name, buffer, size);
    });
  });
}

RM_STATUS NRV_MethodWrapper::SetExtFATAdvancedData(const HBA_NAME& name, const std::string& module,
                                                   HBA_UINT32 modeFlags,
                                                   const std::vector<HBA_UINT32>& levels) {
  return validated(name, "SetExtFATAdvancedData", [&] {
    // levels go with their count; an empty vector sends a count of 0.
    return LRM_Set_VG_EventLogConfigDataModule(name, module.c_str(), modeFlags, levels.data(),
                                               static_cast<HBA_UINT32>(levels.size()));
  });
}

RM_STATUS NRV_MethodWrapper::nrvcimSetAdvancedDumpTraceLevel(const HBA_NAME& name, HBA_UINT32 level,
                                                             HBA_UINT32 modeFlags) {
  return validated(name, "nrvcimSetAdvancedDumpTraceLevel",
                   [&] { return LRM_Set_VG_EventLogTraceLevel(name, level, modeFlags); });
}

RM_STATUS NRV_MethodWrapper::nrvcimRestoreDefaultSettings(const HBA_NAME& name) {
  // Puts the adapter's logging configuration back to the library defaults.
  return validated(name, "nrvcimRestoreDefaultSettings",
                   [&] { return LRM_Set_VG_DefaultLoggingConfig(name); });
}

// ---- Firmware ---------------------------------------------------------------------------

RM_STATUS NRV_MethodWrapper::nrvcimDownloadFW(const HBA_NAME& name, const std::string& path) {
  NRV_LOG(NRV_DBG, "Entering NRV_MethodWrapper::nrvcimDownloadFW");
  // Validated by hand; the steps run in order import, verify, download, and each failure is logged
  // and returned before the next step runs.
  if (Validatewwpn(name) != 0) {
    NRV_LOG(NRV_ERR, "INVALID wwpn");
    return RM_STATUS_ERROR;
  }
  HBA_UINT32 image = 0;
  // image is the library's handle for the imported file, used by both the verify step and the
  // download step.
  RM_STATUS status = RM_ImportHBAFileA(path.c_str(), &image);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "ERROR: RM_ImportHBAFileA: failed with %d for %s", static_cast<int>(status),
            path.c_str());
    logStatus(status);
    return status;
  }
  status = RM_VerifyFirmwareA(name, image);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "ERROR: RM_VerifyFirmwareA: failed with %d", static_cast<int>(status));
    logStatus(status);
    return status;
  }
  status = LRM_DownloadFirmware(name, image, 0);
  // Mailbox busy and mailbox failure get their own messages; RM_STATUS_REBOOT_REQUIRED counts as
  // success and is neither logged nor passed to logStatus.
  if (status == RM_STATUS_MAILBOX_BUSY)
    NRV_LOG(NRV_ERR, "ERROR: RM_DownloadFirmware: Mailbox busy; retry.");
  else if (status == RM_STATUS_MAILBOX_FAILED)
    NRV_LOG(NRV_ERR, "ERROR: RM_DownloadFirmware: Mailbox failed; Internal Driver Error.");
  else if (status != RM_STATUS_SUCCESS && status != RM_STATUS_REBOOT_REQUIRED)
    NRV_LOG(NRV_ERR, "ERROR: RM_DownloadFirmware: failed with %d", static_cast<int>(status));
  if (status != RM_STATUS_SUCCESS && status != RM_STATUS_REBOOT_REQUIRED) logStatus(status);
  return status;
}

RM_STATUS NRV_MethodWrapper::UpdateFirmwareOnFlash(const HBA_NAME& name, std::string& version) {
  // Only reads the firmware-on-flash text from the adapter attributes, with a first buffer of
  // RM_HBA_ATTRIBUTES_FLASH_QUERY_SIZE bytes; nothing is written to the adapter.
  return validated(name, "UpdateFirmwareOnFlash", [&] {
    std::vector<uint8_t> blob;
    const RM_STATUS status = wrapper::readSized(
        blob, RM_HBA_ATTRIBUTES_FLASH_QUERY_SIZE,
        [&](void* buffer, HBA_UINT32* size) { return LRM_GetHBAAttributes(name, buffer, size); });
    if (status != RM_STATUS_SUCCESS) return status;
    // A missing attribute still returns success, with version emptied.
    if (!wrapper::blobText(blob.data(), RM_HA_FIRMWARE_ON_FLASH, version)) version.clear();
    return status;
  });
}

}  // namespace cimple
