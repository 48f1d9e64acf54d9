// The host's type library and the event interfaces of its event sources,
// with the dispatch ids of the events that the add-in's sinks serve. The
// sinks read each event's argument types from the library when the event
// arrives.
#pragma once

#include <oaidl.h>

#include "zel/guid.h"

inline constexpr GUID LIBID_Corvael = zel::GuidFromString("D98A091D-3A0F-4C3E-B36E-61F62068D488");

inline constexpr IID DIID_ApplicationEventsSink = zel::GuidFromString("CD4C47ED-C403-4F42-B3BF-0A90F3E89D81");
inline constexpr IID DIID_FileAccessEventsSink = zel::GuidFromString("E51041E7-5DB6-4951-9F76-3ACA9B2E2A66");
inline constexpr IID DIID_FileUIEventsSink = zel::GuidFromString("63AD687A-3898-44E2-B857-C9DAD84FC9EC");
inline constexpr IID DIID_UserInputEventsSink = zel::GuidFromString("711F30CD-A00B-4015-93A8-397EC8F5A284");
inline constexpr IID DIID_RepresentationEventsSink = zel::GuidFromString("AFD8E323-2B44-4657-89F2-4C50233D287A");
inline constexpr IID DIID_UserInterfaceEventsSink = zel::GuidFromString("9BC9A7EC-A0AD-433B-BB3C-9AC30C9030E4");
inline constexpr IID DIID_AssemblyEventsSink = zel::GuidFromString("BABF5BBF-9878-11D4-8DE2-0010B541CAA8");
inline constexpr IID DIID_SelectEventsSink = zel::GuidFromString("2E19A8EE-1E70-4AE4-8C1E-06DAE3BBABB2");
inline constexpr IID DIID_InteractionEventsSink = zel::GuidFromString("F1C0EFF2-5035-4DDD-8086-060590676024");
// The events of each button definition that the add-in makes.
inline constexpr IID DIID_ButtonDefinitionSink = zel::GuidFromString("9B5D2EC6-1ABD-4B3A-8A34-069EE52B009D");

namespace hostevent {

// Application events.
inline constexpr DISPID kNewDocument = 0x3000610;
inline constexpr DISPID kOpenDocument = 0x3000611;
inline constexpr DISPID kSaveDocument = 0x3000612;
inline constexpr DISPID kCloseDocument = 0x3000613;
inline constexpr DISPID kFinishOpenDocument = 0x3000614;
inline constexpr DISPID kEvent615 = 0x3000615;
inline constexpr DISPID kEvent61A = 0x300061A;
inline constexpr DISPID kApplyEditMode = 0x300061B;
inline constexpr DISPID kEvent61C = 0x300061C;
inline constexpr DISPID kDocumentChange = 0x300061E;
inline constexpr DISPID kPrepareDeferredUpdate = 0x300061F;
inline constexpr DISPID kReleaseDocument = 0x300062A;

// File-dialog events.
inline constexpr DISPID kEventB802 = 0x300B802;
inline constexpr DISPID kFileOpenDialog = 0x300B803;
inline constexpr DISPID kFileSaveAsDialog = 0x300B804;
inline constexpr DISPID kNewComponentFileDialog = 0x300B805;
inline constexpr DISPID kInsertFileDialog = 0x300B806;

// File-access events.
inline constexpr DISPID kFileResolution = 0x3000FB1;
inline constexpr DISPID kFileWriteAccess = 0x3000FB2;

// User-input events.
inline constexpr DISPID kUserInput2202 = 0x3002202;
inline constexpr DISPID kCommandFinished = 0x3002203;
inline constexpr DISPID kUserInput2205 = 0x3002205;
inline constexpr DISPID kContextMenu = 0x3002206;
inline constexpr DISPID kBeforeCommand = 0x3002207;
inline constexpr DISPID kAfterCommand = 0x3002208;

// User-interface, representation and assembly events.
inline constexpr DISPID kEnvironmentChange = 0x3011203;
inline constexpr DISPID kRepresentationChange = 0x3013714;
inline constexpr DISPID kAssemblyChange = 0x6001004;
inline constexpr DISPID kNewOccurrence = 0x6001005;

// Selection and interaction events.
inline constexpr DISPID kPreSelect = 0x3005581;
inline constexpr DISPID kSelect2 = 0x3005582;
inline constexpr DISPID kSelect3 = 0x3005583;
inline constexpr DISPID kSelect = 0x3005584;
inline constexpr DISPID kSelect5 = 0x3005585;
inline constexpr DISPID kInteraction1 = 0x3005481;
inline constexpr DISPID kInteractionEnd = 0x3005482;
inline constexpr DISPID kInteraction3 = 0x3005483;
inline constexpr DISPID kInteraction4 = 0x3005484;

// A button definition's event: the designer clicked the button.
inline constexpr DISPID kButtonExecute = 0x3009C81;

}  // namespace hostevent
