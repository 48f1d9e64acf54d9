// Corvael's type library as the simulated host publishes it: its event
// interfaces, each event with its dispatch id and arguments. Written once;
// this file is a table, not a header. It is expanded by
//   corvael.idl.pp          the IDL that widl compiles into the type library
//                           that the host registers on Windows,
//   host_type_library.cpp   the simulator's own view of the events, which the
//                           host registers with libzelwin on Linux.
// Each includer defines every macro below before including it.
//
// CRV_LIBRARY(name, libid, major, minor, helpstring) ... CRV_LIBRARY_END()
// CRV_EVENTS(name, diid) ... CRV_EVENTS_END(name)
//   CRV_EVENT(events, name, dispid, (arguments))
//   arguments: CRV_ARG(type, name), type one of
//     I4, BSTR, BOOL, OBJECT (an IDispatch), VARIANT          passed by value
//     I4_REF, BSTR_REF, BOOL_REF                              passed by reference
//
// The add-in's sinks read the argument types from this library, so a
// handler's parameters are these types in this order.

CRV_LIBRARY(Corvael, "D98A091D-3A0F-4C3E-B36E-61F62068D488", 1, 0, "Corvael Object Library")

CRV_EVENTS(ApplicationEventsSink, "CD4C47ED-C403-4F42-B3BF-0A90F3E89D81")
CRV_EVENT(ApplicationEventsSink, OnNewDocument, 0x3000610,
          (CRV_ARG(OBJECT, DocumentObject), CRV_ARG(I4, BeforeOrAfter), CRV_ARG(OBJECT, Context),
           CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(ApplicationEventsSink, OnOpenDocument, 0x3000611,
          (CRV_ARG(OBJECT, DocumentObject), CRV_ARG(BSTR, FullDocumentName), CRV_ARG(I4, BeforeOrAfter),
           CRV_ARG(OBJECT, Context), CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(ApplicationEventsSink, OnSaveDocument, 0x3000612,
          (CRV_ARG(OBJECT, DocumentObject), CRV_ARG(I4, BeforeOrAfter), CRV_ARG(OBJECT, Context),
           CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(ApplicationEventsSink, OnCloseDocument, 0x3000613,
          (CRV_ARG(OBJECT, DocumentObject), CRV_ARG(BSTR, FullDocumentName), CRV_ARG(I4, BeforeOrAfter),
           CRV_ARG(OBJECT, Context), CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(ApplicationEventsSink, OnFinishOpenDocument, 0x3000614,
          (CRV_ARG(OBJECT, DocumentObject), CRV_ARG(I4, BeforeOrAfter), CRV_ARG(OBJECT, Context),
           CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(ApplicationEventsSink, OnActivateDocument, 0x3000615,
          (CRV_ARG(OBJECT, DocumentObject), CRV_ARG(I4, BeforeOrAfter), CRV_ARG(OBJECT, Context),
           CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(ApplicationEventsSink, OnDeactivateDocument, 0x3000616,
          (CRV_ARG(OBJECT, DocumentObject), CRV_ARG(I4, BeforeOrAfter), CRV_ARG(OBJECT, Context),
           CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(ApplicationEventsSink, OnQuit, 0x300061A,
          (CRV_ARG(I4, BeforeOrAfter), CRV_ARG(OBJECT, Context), CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(ApplicationEventsSink, OnApplyEditMode, 0x300061B,
          (CRV_ARG(OBJECT, DocumentObject), CRV_ARG(I4, BeforeOrAfter), CRV_ARG(OBJECT, Context),
           CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(ApplicationEventsSink, OnTranslateDocument, 0x300061C,
          (CRV_ARG(BOOL, TranslatingIn), CRV_ARG(OBJECT, DocumentObject), CRV_ARG(BSTR, FullFileName),
           CRV_ARG(I4, BeforeOrAfter), CRV_ARG(OBJECT, Context), CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(ApplicationEventsSink, OnDocumentChange, 0x300061E,
          (CRV_ARG(OBJECT, DocumentObject), CRV_ARG(I4, BeforeOrAfter), CRV_ARG(I4, ReasonsForChange),
           CRV_ARG(OBJECT, Context), CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(ApplicationEventsSink, OnPrepareDeferredUpdate, 0x300061F,
          (CRV_ARG(OBJECT, DocumentObject), CRV_ARG(I4, BeforeOrAfter), CRV_ARG(OBJECT, Context),
           CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(ApplicationEventsSink, OnReleaseDocument, 0x300062A,
          (CRV_ARG(OBJECT, DocumentObject), CRV_ARG(OBJECT, Context), CRV_ARG(I4, BeforeOrAfter),
           CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENTS_END(ApplicationEventsSink)

CRV_EVENTS(FileAccessEventsSink, "E51041E7-5DB6-4951-9F76-3ACA9B2E2A66")
CRV_EVENT(FileAccessEventsSink, OnFileResolution, 0x3000FB1,
          (CRV_ARG(BSTR, RelativeFileName), CRV_ARG(BSTR, LibraryName), CRV_ARG(VARIANT, CustomLogicalName),
           CRV_ARG(I4, BeforeOrAfter), CRV_ARG(OBJECT, Context), CRV_ARG(BSTR_REF, FullFileName),
           CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(FileAccessEventsSink, OnFileWriteAccess, 0x3000FB2,
          (CRV_ARG(BSTR, FullFileName), CRV_ARG(I4, BeforeOrAfter), CRV_ARG(OBJECT, Context), CRV_ARG(BOOL, Silent),
           CRV_ARG(OBJECT, DocumentObject), CRV_ARG(I4, Reason), CRV_ARG(BSTR, Operation),
           CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENTS_END(FileAccessEventsSink)

CRV_EVENTS(FileUIEventsSink, "63AD687A-3898-44E2-B857-C9DAD84FC9EC")
CRV_EVENT(FileUIEventsSink, OnFileDialog, 0x300B802,
          (CRV_ARG(VARIANT, FileTypes), CRV_ARG(I4, ParentHWND), CRV_ARG(BSTR_REF, FileName), CRV_ARG(OBJECT, Context),
           CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(FileUIEventsSink, OnFileOpenDialog, 0x300B803,
          (CRV_ARG(VARIANT, FileTypes), CRV_ARG(I4, ParentHWND), CRV_ARG(BSTR_REF, FileName), CRV_ARG(OBJECT, Context),
           CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(FileUIEventsSink, OnFileSaveAsDialog, 0x300B804,
          (CRV_ARG(VARIANT, FileTypes), CRV_ARG(BOOL, SaveCopyAs), CRV_ARG(I4, ParentHWND), CRV_ARG(BSTR_REF, FileName),
           CRV_ARG(OBJECT, Context), CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(FileUIEventsSink, OnNewComponentFileDialog, 0x300B805,
          (CRV_ARG(BSTR, Title), CRV_ARG(VARIANT, FileTypes), CRV_ARG(OBJECT, SourceDocument), CRV_ARG(I4, ParentHWND),
           CRV_ARG(BSTR_REF, FileName), CRV_ARG(BSTR_REF, FolderName), CRV_ARG(BSTR_REF, TemplateFileName),
           CRV_ARG(BOOL_REF, UseDefaultName), CRV_ARG(OBJECT, Context), CRV_ARG(I4, Options),
           CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(FileUIEventsSink, OnInsertFileDialog, 0x300B806,
          (CRV_ARG(VARIANT, FileTypes), CRV_ARG(I4, FilterIndex), CRV_ARG(I4, ParentHWND), CRV_ARG(BSTR_REF, FileName),
           CRV_ARG(BSTR_REF, RelativeFileName), CRV_ARG(BOOL_REF, LinkFile), CRV_ARG(OBJECT, Context),
           CRV_ARG(OBJECT, Options), CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENTS_END(FileUIEventsSink)

CRV_EVENTS(UserInputEventsSink, "711F30CD-A00B-4015-93A8-397EC8F5A284")
CRV_EVENT(UserInputEventsSink, OnActivateCommand, 0x3002202, (CRV_ARG(BSTR, CommandName), CRV_ARG(OBJECT, Context)))
CRV_EVENT(UserInputEventsSink, OnTerminateCommand, 0x3002203, (CRV_ARG(I4, CommandId)))
CRV_EVENT(UserInputEventsSink, OnDoubleClick, 0x3002205,
          (CRV_ARG(VARIANT, SelectedEntities), CRV_ARG(I4, SelectionDevice), CRV_ARG(I4, Button),
           CRV_ARG(OBJECT, Context), CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(UserInputEventsSink, OnContextMenu, 0x3002206,
          (CRV_ARG(I4, SelectionDevice), CRV_ARG(OBJECT, AdditionalInfo), CRV_ARG(OBJECT, CommandBar)))
CRV_EVENT(UserInputEventsSink, OnBeforeCommand, 0x3002207, (CRV_ARG(BSTR, CommandName), CRV_ARG(OBJECT, Context)))
CRV_EVENT(UserInputEventsSink, OnAfterCommand, 0x3002208, (CRV_ARG(BSTR, CommandName), CRV_ARG(OBJECT, Context)))
CRV_EVENTS_END(UserInputEventsSink)

CRV_EVENTS(RepresentationEventsSink, "AFD8E323-2B44-4657-89F2-4C50233D287A")
CRV_EVENT(RepresentationEventsSink, OnActivateRepresentation, 0x3013714,
          (CRV_ARG(OBJECT, DocumentObject), CRV_ARG(OBJECT, Representation), CRV_ARG(I4, BeforeOrAfter),
           CRV_ARG(OBJECT, Context), CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENTS_END(RepresentationEventsSink)

CRV_EVENTS(UserInterfaceEventsSink, "9BC9A7EC-A0AD-433B-BB3C-9AC30C9030E4")
CRV_EVENT(UserInterfaceEventsSink, OnEnvironmentChange, 0x3011203,
          (CRV_ARG(OBJECT, Environment), CRV_ARG(I4, EnvironmentState), CRV_ARG(I4, BeforeOrAfter),
           CRV_ARG(OBJECT, Context), CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENTS_END(UserInterfaceEventsSink)

CRV_EVENTS(AssemblyEventsSink, "BABF5BBF-9878-11D4-8DE2-0010B541CAA8")
CRV_EVENT(AssemblyEventsSink, OnAssemblyChange, 0x6001004,
          (CRV_ARG(OBJECT, DocumentObject), CRV_ARG(I4, ReasonsForChange), CRV_ARG(I4, BeforeOrAfter),
           CRV_ARG(OBJECT, Context), CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENT(AssemblyEventsSink, OnNewOccurrence, 0x6001005,
          (CRV_ARG(OBJECT, DocumentObject), CRV_ARG(OBJECT, Occurrence), CRV_ARG(I4, BeforeOrAfter),
           CRV_ARG(OBJECT, Context), CRV_ARG(I4_REF, HandlingCode)))
CRV_EVENTS_END(AssemblyEventsSink)

CRV_EVENTS(SelectEventsSink, "2E19A8EE-1E70-4AE4-8C1E-06DAE3BBABB2")
CRV_EVENT(SelectEventsSink, OnPreSelect, 0x3005581,
          (CRV_ARG(OBJECT, PreSelectEntity), CRV_ARG(BOOL_REF, DoHighlight), CRV_ARG(OBJECT, MorePreSelectEntities),
           CRV_ARG(I4, SelectionDevice), CRV_ARG(OBJECT, ModelPosition), CRV_ARG(OBJECT, ViewPosition),
           CRV_ARG(OBJECT, View)))
CRV_EVENT(SelectEventsSink, OnPreSelectMouseMove, 0x3005582,
          (CRV_ARG(OBJECT, PreSelectEntity), CRV_ARG(OBJECT, ModelPosition), CRV_ARG(OBJECT, ViewPosition),
           CRV_ARG(OBJECT, View)))
CRV_EVENT(SelectEventsSink, OnStopPreSelect, 0x3005583,
          (CRV_ARG(OBJECT, ModelPosition), CRV_ARG(OBJECT, ViewPosition), CRV_ARG(OBJECT, View)))
CRV_EVENT(SelectEventsSink, OnSelect, 0x3005584,
          (CRV_ARG(OBJECT, JustSelectedEntities), CRV_ARG(I4, SelectionDevice), CRV_ARG(OBJECT, ModelPosition),
           CRV_ARG(OBJECT, ViewPosition), CRV_ARG(OBJECT, View)))
CRV_EVENT(SelectEventsSink, OnUnSelect, 0x3005585,
          (CRV_ARG(OBJECT, UnSelectedEntities), CRV_ARG(I4, SelectionDevice), CRV_ARG(OBJECT, ModelPosition),
           CRV_ARG(OBJECT, ViewPosition), CRV_ARG(OBJECT, View)))
CRV_EVENTS_END(SelectEventsSink)

CRV_EVENTS(InteractionEventsSink, "F1C0EFF2-5035-4DDD-8086-060590676024")
CRV_EVENT(InteractionEventsSink, OnActivate, 0x3005481, ())
CRV_EVENT(InteractionEventsSink, OnTerminate, 0x3005482, ())
CRV_EVENT(InteractionEventsSink, OnSuspend, 0x3005483, ())
CRV_EVENT(InteractionEventsSink, OnResume, 0x3005484, ())
CRV_EVENTS_END(InteractionEventsSink)

CRV_EVENTS(ButtonDefinitionSink, "9B5D2EC6-1ABD-4B3A-8A34-069EE52B009D")
CRV_EVENT(ButtonDefinitionSink, OnExecute, 0x3009C81, (CRV_ARG(OBJECT, Context)))
CRV_EVENTS_END(ButtonDefinitionSink)

CRV_LIBRARY_END()
