// The header of every hand-written provider the module has built: each
// declares <Class>_Provider for a class of the hand-written list.  Included
// by module/Provider_For.h, which binds the classes to them.
#pragma once

#include "derivedObjects/NRVTAVO_BaseServerReferencedProfile_Provider.h"
#include "derivedObjects/Refresh_Provider.h"
#include "providers/NRVTAVO_ChannelMgmtService_Provider.h"
#include "providers/NRVTAVO_DiagnosticSettingData_Provider.h"
#include "providers/NRVTAVO_DiagnosticTest_Provider.h"
#include "providers/NRVTAVO_DiagnosticsLog_Provider.h"
#include "providers/NRVTAVO_DriverParameterService_Provider.h"
#include "providers/NRVTAVO_DriverParameterSettingData_Provider.h"
#include "providers/NRVTAVO_DumpService_Provider.h"
#include "providers/NRVTAVO_ExtFATDumpAdvancedData_Provider.h"
#include "providers/NRVTAVO_ExtFATDumpData_Provider.h"
#include "providers/NRVTAVO_FCWWNService_Provider.h"
#include "providers/NRVTAVO_HelpService_Provider.h"
#include "providers/NRVTAVO_ISCSIBootData_Provider.h"
#include "providers/NRVTAVO_ISCSIISNSServerData_Provider.h"
#include "providers/NRVTAVO_ISCSIInitiatorPropertiesData_Provider.h"
#include "providers/NRVTAVO_ISCSIQOSData_Provider.h"
#include "providers/NRVTAVO_ISCSIiSNSData_Provider.h"
#include "providers/NRVTAVO_NICNetworkBootData_Provider.h"
#include "providers/NRVTAVO_PHYPhysicalComponentData_Provider.h"
#include "providers/NRVTAVO_PortController_Provider.h"
#include "providers/NRVTAVO_ProviderConfigSetting_Provider.h"
#include "providers/NRVTAVO_SoftwareInstallationService_Provider.h"
#include "providers/NRVTAVO_iSCSISettingService_Provider.h"
