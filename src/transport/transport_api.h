// The transport library's flat interface: one process-wide instance, set up
// by OVI_InitSystem_B2C and taken down by OVI_CleanUp_B2C, serving up to 512
// gateway connections and one push queue. Results are 0 or a negative code
// whose text OVI_GetErrorMsg_B2C gives (transport_errors.h).
//
// Any thread may call the per-connection functions. InitSystem and CleanUp
// must not overlap any other call (the library calls them under its
// registry's exclusive lock). Exit events are optional: a wait inside a call
// also ends when one is set (-1000).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "foundation/manual_event.h"
#include "transport/transport_types.h"

namespace ov::transport {

int OVI_InitSystem_B2C(const SOVIInitParam* param);
int OVI_CleanUp_B2C();

int OVI_StartConnect_B2C(int connection);
int OVI_StopConnect_B2C(int connection);
// initKey (24 bytes) is the initial key of this open's handshakes, taken
// with the call so that no other thread's setting comes in between; NULL
// takes the key set with OVI_SetInitKey_B2C.
int OVI_Open_B2C(int connection, const SOVIServerParam* servers, uint32_t protocolWord, const uint8_t* caKey,
                 int caKeySize, const char* loginCmd, char* answer, size_t answerSize, const CManualEvent* exitEvent,
                 int timeoutMs, const uint8_t* initKey = nullptr);
// Ends what the last open began: nothing of it goes to the network after.
int OVI_Close_B2C(int connection);
int OVI_TestServer_B2C(int connection, const SOVIServerParam* servers, int timeoutMs,
                       const CManualEvent* exitEvent = nullptr);
int OVI_SendToServer_B2C(int connection, int function, const char* request, char* answer, size_t answerSize,
                         const CManualEvent* exitEvent, int timeoutMs);
int OVI_SendData_B2C(int connection, const char* text);
// Takes the oldest push item: its data and a NUL into buffer (bufferSize
// bytes), its data length into *length and its connection into *connection.
int OVI_ReceivePushData_B2C(int* connection, char* buffer, size_t bufferSize, int* length,
                            const CManualEvent* exitEvent, int timeoutMs);
int OVI_GetStatus_B2C(int connection);
int OVI_GetErrorMsg_B2C(int code, char* buffer, size_t size);
int OVI_SetFieldPrefix_B2C(int connection, const char* prefix);
int OVI_SetInitKey_B2C(int connection, const uint8_t key[24]);
int OVI_SetReloginToken_B2C(int connection, const char* token);
// The client identifiers sent in every handshake (installation settings).
void OVI_SetClientIds_B2C(uint32_t clientId1, uint32_t clientId2);

// The host's adapter address as 12 upper-case hexadecimal digits, or empty.
const char* OVI_HostMacText();
// How soon after its request an answer of the connection is due (the time
// within which a quarter of its recent answers came; zero before the
// first); nothing for a connection that does not exist.
std::optional<std::chrono::steady_clock::duration> OVI_AnswerDueIn(int connection);

}  // namespace ov::transport

namespace ov::transport {

// Starting and stopping all connections, the push thread and the extension
// modules at once, for applications of the transport that deliver push data
// through pOnReadPushData. The library itself starts connections one by one.
int OVI_Start_B2C();
int OVI_Stop_B2C();
int OVI_Kill_B2C();
int OVI_Start_PushThread_B2C();
int OVI_Stop_PushThread_B2C();
int OVI_Start_ExtDllManager_B2C();
int OVI_Stop_ExtDllManager_B2C();

}  // namespace ov::transport
