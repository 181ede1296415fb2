# The requests every real-CIMOM stage sends (tests/sfcb/sfcb_stage.sh,
# tests/pegasus/pegasus_stage.sh), each to its CIMOM and to the CIMOM stand-in (nrv-cim),
# whose answers the stage then compares. A request added here runs in every CIMOM.
#
# Sourced by a stage after tests/cimom/stage_lib.sh; send_requests uses
#   ask NAME OP PATH [ARG...]   one request; OP is a wbemcli operation (ei ein gi mi cm ai ain
#                               ri rin), PATH namespace:class[.keys], NAME unique (it names the
#                               answers; its prefix up to the first '-' is OP unless said)
#   ask_batch FILE              one request per line "NAME<TAB>OP<TAB>PATH" (nrv-cim answers
#                               them all in one process)
#   ask_method NAME PATH METHOD [ARG[:TYPE]=VALUE ...]   one extrinsic method call
#   first_path CLASS            the first object path of CLASS in root/norvane (nrv-cim's)
#   restart_cimom               stops the CIMOM and starts it again (its repository and the
#                               module's files kept)
# and $share (the installed share folder) and $work (a scratch folder); it leaves
# "$timeout_setting" (whose current value it changes to 20) for the stage's checks.

setting='root/norvane:NRVTAVO_ProviderConfigSetting'
timeout_setting="$setting.InstanceID=\"Norvane TAVO Provider:cachetimeout\""

send_requests() {
  ask ei-setting ei "$setting"
  ask ein-setting ein "$setting"
  ask gi-setting gi "$timeout_setting"
  ask mi-setting mi "$timeout_setting" current=20
  ask gi-modified gi "$timeout_setting"
  ask cm-unknown cm "$timeout_setting" NoSuchMethod
  ask ein-poly-settingdata ein root/norvane:CIM_SettingData
  ask ei-poly-settingdata ei root/norvane:CIM_SettingData
  ask ein-poly-managedelement ein root/norvane:CIM_ManagedElement
  ask ein-interop-profiles ein root/pg_interop:CIM_RegisteredProfile
  ask ei-interop-profiles ei root/pg_interop:NRVTAVO_RegisteredProfile
  ask ei-cards ei root/norvane:NRVTAVO_Card
  # string arrays, element by element
  ask ei-vpd ei root/norvane:NRVTAVO_VitalProductData
  ask ei-fru-vpd ei root/norvane:NRVTAVO_FRUVitalProductData
  ask ei-wrong-namespace ei "root/pg_interop:NRVTAVO_ProviderConfigSetting"
  ask ei-unknown-namespace ei "root/bogus:NRVTAVO_ProviderConfigSetting"
  ask mi-unknown-namespace mi "root/bogus:${timeout_setting#root/norvane:}" current=25
  ask ein-unknown-class ein root/norvane:NRVTAVO_NoSuchClass
  # the host system and chassis the module made itself (no platform answers here), which
  # every association naming the host refers to
  ask gi-host-system gi "$(first_path CIM_ComputerSystem)"
  ask gi-chassis gi "$(first_path CIM_Chassis)"
  # Associations from the setting, the first software identity and the first card the
  # module has, and from a profile in the interop namespace to the elements that conform
  # to it in the module's.
  local sources entry tag source op
  sources=("setting=$timeout_setting" "identity=$(first_path NRVTAVO_SoftwareIdentity)"
           "card=$(first_path NRVTAVO_Card)"
           'profile=root/pg_interop:NRVTAVO_RegisteredProfile.InstanceID="NRV:Physical Asset"')
  for entry in "${sources[@]}"; do
    tag=${entry%%=*} source=${entry#*=}
    [ -n "$source" ] || { say "no $tag to start associations from"; return 1; }
    for op in ai ain ri rin; do ask "$op-$tag" "$op" "$source"; done
  done

  # Associations without an association class from one instance of every class that is not
  # an association and has instances: the CIMOM asks every association provider registered
  # in the namespace, the stand-in does as SFCB does; both must find the same.
  local t=$SECONDS name
  awk '/^\[/ { cls = substr($1, 2, length($1) - 2) }
       /^ *type:/ { assoc = / association/ }
       /^ *namespace:/ { if (!assoc) printf "src-%s\tein\t%s:%s\n", cls, $2, cls }' \
      "$share/norvane_tavo_provider.reg" > "$work/classes.tsv"
  mkdir -p "$work/sources"
  nrv_cim batch "$work/sources" < "$work/classes.tsv" 2> "$work/batch.err" || true
  while IFS=$'\t' read -r name _ _; do
    source=$(head -n 1 "$work/sources/$name.host" 2> /dev/null || true)
    [ -n "$source" ] || continue
    for op in ai ain ri rin; do printf '%s-every-%s\t%s\t%s\n' "$op" "${name#src-}" "$op" "$source"; done
  done < "$work/classes.tsv" > "$work/every.tsv"
  ask_batch "$work/every.tsv"
  say "associations from $(($(wc -l < "$work/every.tsv") / 4)) classes' instances asked in $((SECONDS - t))s"

  # The services' methods and writes, after every read since they change the site (each side
  # keeps its own: the CIMOM's and nrv-cim's system roots differ); each effect is read back.
  local fc_port wwn_service parameter
  fc_port=$(nrv_cim ein root/norvane:NRVTAVO_FCPort | grep 'DeviceID="10000090FA5C2E12"' || true)
  wwn_service=$(first_path NRVTAVO_FCWWNService)
  [ -n "$fc_port" ] && [ -n "$wwn_service" ] || { say "no FC port or WWN service to call methods on"; return 1; }
  parameter='root/norvane:NRVTAVO_DriverParameterSettingData.InstanceID="NRV:FCoE Current Local Driver Parameter:10000090FA5C2E12:lun-queue-depth"'
  ask mi-driver-parameter mi "$parameter" Value=64
  ask gi-driver-parameter gi "$parameter"
  ask_method cm-read-wwn "$wwn_service" ReadWWN "Target:ref=$fc_port" Type:uint16=3
  ask_method cm-change-wwn-refused "$wwn_service" ChangeWWN "Target:ref=$fc_port" Type:uint16=2 \
      NewWWNN=20000090FA5C2EF0 NewWWPN=10000090FA5C2EF0
  ask_method cm-change-wwn "$wwn_service" ChangeWWN "Target:ref=$fc_port" Type:uint16=0 \
      NewWWNN=20000090FA5C2EF0 NewWWPN=10000090fa5c2ef0
  # the rebuild renames every FC key that held the port's name
  ask ein-fc-ports-renamed ein root/norvane:NRVTAVO_FCPort
  ask gi-fc-port-old-name gi "$fc_port"
  # The speed of an SFP+ port set to automatic, and network boot turned off on a copper port.
  local controller boot
  controller=$(nrv_cim ein root/norvane:NRVTAVO_PortController | grep 'TAVO Port Controller:NV52C4213A07719:0"' || true)
  boot='root/norvane:NRVTAVO_NICNetworkBootData.InstanceID="NRV:NICNetworkboot:0090FA71B4010000"'
  [ -n "$controller" ] || { say "no port controller to modify"; return 1; }
  ask mi-port-controller mi "$controller" PortSpeedMode=1
  ask gi-port-controller gi "$controller"
  ask mi-network-boot mi "$boot" Value=0
  ask gi-network-boot gi "$boot"
  # A target added and logged in on the first iSCSI port; its session is read back.
  local iscsi_service
  iscsi_service=$(first_path NRVTAVO_iSCSISettingService)
  [ -n "$iscsi_service" ] || { say "no iSCSI setting service to call methods on"; return 1; }
  ask_method cm-iscsi-add-target "$iscsi_service" AddTarget InitPortMACAddress=0090FA5C2E110000 \
      TargetIPAddress=10.20.40.200 TargetTCPPort:uint16=3260 TargetName=iqn.2024-01.com.example:cimom \
      Login:boolean=true AuthType:uint32=0
  ask ei-iscsi-sessions ei root/norvane:NRVTAVO_iSCSISession
  # One QoS limit of that port changed; the other keeps its value.
  local iscsi_qos='root/norvane:NRVTAVO_ISCSIQOSData.InstanceID="NRV:iSCSI QOS:0090FA5C2E110000"'
  ask mi-iscsi-qos mi "$iscsi_qos" MaxIOsPerSecond=12000
  ask gi-iscsi-qos gi "$iscsi_qos"
  # A beacon test on a copper port switches its light on. Its job stays in the process that ran
  # it (nrv-cim's ends with the call), so the CIMOM's job is read back and checked alone.
  local beacon_test copper
  beacon_test=$(nrv_cim ein root/norvane:NRVTAVO_DiagnosticTest | grep 'LED(Beacon)' || true)
  copper=$(nrv_cim ein root/norvane:NRVTAVO_EthernetPort | grep 'DeviceID="0090FA71B4000000"' || true)
  [ -n "$beacon_test" ] && [ -n "$copper" ] || { say "no beacon test or copper port"; return 1; }
  ask_method cm-beacon "$beacon_test" RunDiagnosticService "ManagedElement:ref=$copper"
  ask gi-beacon-port gi "$copper"
  cimom_request cimom-beacon-job ei root/norvane:NRVTAVO_ConcreteJob
  grep -Eq 'JobState ?= ?7' "$out/cimom-beacon-job.cimom" && grep -q 'LED(Beacon)Test' "$out/cimom-beacon-job.cimom" ||
    { cat "$out/cimom-beacon-job.cimom"*; say "the beacon test's job is not in the CIMOM"; return 1; }

  # Firmware installed from a file: URI (the image version is then on flash), and a port disabled.
  local install_service image=$work/firmware.img nic_port
  install_service=$(first_path NRVTAVO_SoftwareInstallationService)
  nic_port=$(nrv_cim ein root/norvane:NRVTAVO_EthernetPort | grep 'DeviceID="0090FA5C2E100000"' || true)
  [ -n "$install_service" ] && [ -n "$nic_port" ] || { say "no installation service or NIC port"; return 1; }
  "$build/bin/nrvsim-image" TV-5202C 10.4.1.2 "$image"
  ask_method cm-install-from-uri "$install_service" InstallFromURI "URI=file://$image" "Target:ref=$nic_port"
  ask ei-flash-images ei root/norvane:NRVTAVO_FlashImageSoftwareIdentity
  nic_port=$(nrv_cim ein root/norvane:NRVTAVO_EthernetPort | grep 'DeviceID="0090FA71B4010000"' || true)
  ask_method cm-set-port-enabled "$install_service" SetPortEnabled "Target:ref=$nic_port" \
      PortEnabled:boolean=false ConfigStatus:uint8=0
  ask gi-disabled-port gi "$nic_port"
  # Both sides agreeing is not enough: the CIMOM's answers show the image on flash and the port
  # disabled, and no firmware file is left in the CIMOM's private directory.
  grep -q 'ReturnValue = 0;' "$out/cm-install-from-uri.cimom" && grep -q '10\.4\.1\.2' "$out/ei-flash-images.cimom" &&
    grep -Eq '(^|[- ])EnabledState ?= ?3;?$' "$out/gi-disabled-port.cimom" ||
    { say "the install or the disabled port does not show in the CIMOM"; return 1; }
  [ -z "$(ls -A "$work/root-cimom$roots/var/lib/norvane_tavo_provider/firmware" 2>/dev/null)" ] ||
    { say "a firmware file was left in the CIMOM's private directory"; return 1; }
  # A port's channel bandwidths (array arguments) changed and read back; the dump files of a
  # port (an array result) listed after a dump of it.
  local channel_service dump_service dump_port
  local channel='root/norvane:NRVTAVO_ChannelSettingData.InstanceID="NRV:TAVO ChannelSettingData:NV52C4213A07719:0090FA5C2E100000"'
  channel_service=$(first_path NRVTAVO_ChannelMgmtService)
  dump_service=$(first_path NRVTAVO_DumpService)
  dump_port=$(nrv_cim ein root/norvane:NRVTAVO_EthernetPort | grep 'DeviceID="0090FA71B4000000"' || true)
  [ -n "$channel_service" ] && [ -n "$dump_service" ] && [ -n "$dump_port" ] ||
    { say "no channel or dump service, or no port, to call methods on"; return 1; }
  ask_method cm-channel-bandwidths "$channel_service" SetCMBandwidths "Target:ref=$channel" \
      'MinBWValues:uint16[]={25,25,50,0}' 'MaxBWValues:uint16[]={100,80,100,0}'
  ask gi-channel gi "$channel"
  ask_method cm-dump-generate "$dump_service" GenerateExtFATDump "Target:ref=$dump_port" SSMode=RAM
  ask_method cm-dump-files "$dump_service" GetDumpFileNames "Target:ref=$dump_port"
  # The configured priority groups of a DCB port (arrays through the CIMOM) and the FIP
  # setting of an FCoE port, changed and read back.
  local pg='root/norvane:NRVTAVO_PGData.InstanceID="Configured:NRVTAVO_PGData:TAVO Port Controller:NV52C4213A07719:1"'
  local fip='root/norvane:NRVTAVO_FIPData.InstanceID="NRVTAVO_FIPData::10000090FA5C2E16"'
  ask mi-pg-data mi "$pg" 'PriorityGroupOne={0,1,3}' 'PriorityGroupTwo={2}' 'PriorityBandwidth={25,25,20,10,10,10,0,0}'
  ask gi-pg-data gi "$pg"
  ask mi-fip-data mi "$fip" FCMap=0x0EFC01 CinVlanID=12
  ask gi-fip-data gi "$fip"

  # The provider log's level and mode changed and read back.
  local provider_log
  provider_log=$(nrv_cim ein root/norvane:NRVTAVO_RecordLog | grep 'ProviderLog' || true)
  [ -n "$provider_log" ] || { say "no provider record log"; return 1; }
  ask_method cm-set-log-params "$provider_log" SetLogParams LogLevel:uint16=3 LogMode:uint16=1
  ask_method cm-set-log-params-refused "$provider_log" SetLogParams LogLevel:uint16=3 LogMode:uint16=2 \
      TracePath=/etc/passwd
  # A static address staged on the first iSCSI port and applied inside the CIMOM alone (staged
  # values live in the process that staged them: nrv-cim's end with its request); the endpoint
  # and the log's settings are read back through the CIMOM after the restart below.
  local ip_service iscsi_ip
  local static_ip='root/norvane:NRVTAVO_StaticIPAssignmentSettingData.InstanceID="Static IP AssignmentSettingData for Interface:0090FA5C2E110000"'
  local ip_setting='root/norvane:NRVTAVO_IPAssignmentSettingData.InstanceID="IP AssignmentSettingData for Interface:0090FA5C2E110000"'
  ip_service=$(first_path NRVTAVO_IPConfigurationService)
  iscsi_ip=$(nrv_cim ein root/norvane:NRVTAVO_IPProtocolEndpoint | grep '_10.20.40.21"' || true)
  [ -n "$ip_service" ] && [ -n "$iscsi_ip" ] || { say "no IP configuration service or iSCSI endpoint"; return 1; }
  cimom_request cimom-mi-static-ip mi "$static_ip" IPv4Address=10.20.40.77
  cimom_request cimom-mi-static-priority mi "$static_ip" Priority=5
  timeout 90 python3 "$top/tests/cimom/cim_method.py" "$url" "$ip_service" ApplySettingToIPProtocolEndpoint \
      "Configuration:ref=$ip_setting" "Endpoint:ref=$iscsi_ip" > "$out/cimom-apply-static-ip.cimom" 2>&1
  grep -q 'ReturnValue = 0;' "$out/cimom-apply-static-ip.cimom" ||
    { cat "$out/cimom-apply-static-ip.cimom" "$out/cimom-mi-static-ip.cimom"*; say "the static address was not applied"; return 1; }

  # the setting survives a restart of the CIMOM (nrv-cim: the next process)
  restart_cimom
  ask gi-after-restart gi "$timeout_setting"
  cimom_request cimom-log-after-restart gi "$provider_log"
  cimom_request cimom-ip-after-restart ei root/norvane:NRVTAVO_IPProtocolEndpoint
  grep -Eq 'LogLevel ?= ?3' "$out/cimom-log-after-restart.cimom" &&
    grep -Eq 'LogMode ?= ?1' "$out/cimom-log-after-restart.cimom" &&
    grep -Eq 'IPv4Address ?= ?"?10.20.40.77' "$out/cimom-ip-after-restart.cimom" &&
    grep -Eq 'Priority ?= ?5' "$out/cimom-ip-after-restart.cimom" ||
    { cat "$out"/cimom-*-after-restart.cimom*; say "the log's settings or the static address were lost"; return 1; }

  # Over the hostile site (control characters, NUL, invalid UTF-8 and characters cut by
  # fixed-width fields in every external text) every class reads through the CIMOM as it
  # reads through nrv-cim: the module's text is well-formed, so the CIMOM's answer parses.
  site=hostile roots=-hostile
  set_simenv
  restart_cimom
  sed 's/^src-\([^\t]*\)\tein\t/hostile-ei-\1\tei\t/' "$work/classes.tsv" > "$work/hostile.tsv"
  t=$SECONDS
  ask_batch "$work/hostile.tsv"
  say "$(wc -l < "$work/hostile.tsv") classes enumerated over the hostile site in $((SECONDS - t))s"
}
