// What the two table-driven family managers share: Corvael's part families
// (Varipiece) and assembly families (Varigroup) differ in the host members
// they read, the PDM's names and the messages of their notice, and follow
// the same rules otherwise: their configuration, their link names, the
// standard place of a member beside its factory, the PDM record of a family
// document with the swap of the registered file into the documents that use
// it, and a property written only when it changes.
#pragma once

#include <afxcoll.h>
#include <afxstr.h>
#include <atlbase.h>
#include <oaidl.h>
#include <windows.h>

#include <functional>

namespace family {

// The family kinds that Classify reports.
inline constexpr int kNoDocument = -1;
inline constexpr int kNone = 0;
inline constexpr int kFactory = 1;
inline constexpr int kStandardMember = 2;
inline constexpr int kCustomMember = 3;

// The results of a registration.
inline constexpr int kNothingToRegister = 0;
inline constexpr int kNotRegistered = 1;
inline constexpr int kRegistered = 2;

// The host members and the PDM's names of one family.
struct Traits {
  const wchar_t* folderSection;  // "VARIPIECE": the member folder's section, the factory's file type
  const wchar_t* memberSection;  // "VARIPIECESTD": the standard member's section
  const wchar_t* modeKey;        // "VaripieceMode" of the section "Corvael"
  const wchar_t* folderMacro;    // "##(INI:VARIPIECE:PATH0)"
  const wchar_t* updateCaller;   // the caller named to the write-permission check
  LONG documentType;             // 12290 part, 12291 assembly
  IID kindInterface;             // the host's part- or assembly-document interface
  DISPID componentDefinition;
  DISPID isFactory;
  DISPID isMember;
  DISPID factoryObject;
  DISPID memberObject;
  DISPID factoryTable;     // the factory object's table collection
  DISPID tableItemText;    // the text of that collection's item
  UINT noticeMessages[3];  // the notice's texts around the member's name
};

// The configuration of a family, read once from the PDM.
struct Configuration {
  int& initialized;
  int& mode;
  CString& memberFolder;
  int& useFilenameForDesc;
};

// Reads the configuration unless it has been read. Values are read only
// while a PDM client is connected: read without one, they would be the
// defaults for the rest of the process; they stay at their defaults until
// a client answers.
void ReadConfiguration(const Traits& traits, Configuration configuration);

// The PDM's forms of a link name, upper case: the member folder written as
// its macro (the data path as "$$(DATPATH:|-)" when no folder is
// configured), and the data-path form "$$(DATPATH)" used for look-up.
void ToLinkName(const Traits& traits, const CString& memberFolder, CString& path);
void ToDataPathLinkName(CString& path);
// The key of a path: by its link name, then by its data-path form.
CString FindKeyForPath(const Traits& traits, const CString& memberFolder, const CString& path);

// The component definition of a document of the family's document type;
// a failure when the document is none or answers no such definition.
HRESULT GetComponentDefinition(const Traits& traits, IDispatch* document, CComPtr<IDispatch>& definition);
// A flag that cannot be read is false.
bool ReadFlag(IDispatch* object, DISPID flag);
// The document's type; false when it cannot be read or is another one.
bool HasDocumentType(const Traits& traits, IDispatch* document);

// The standard place of a member: its factory's folder, a subfolder named
// by the factory's base name (created when missing) and the member's file
// name; moved 1 when the member lies elsewhere. When one of the names
// cannot be read, the member's own full file name.
CString GetMemberPath(CString& path, IDispatch* member, int& moved);

// The text of item 2 of the factory's table; "" on any failure.
CString GetFactoryPartNumber(const Traits& traits, CString& text, IDispatch* factory);

// Writes one host property of a keyed document that the designer may
// write, only when its string value differs.
HRESULT UpdatePropertie(const Traits& traits, IDispatch* document, const CString& setName, const CString& propertyName,
                        const CString& value);

// The two-button notice that a member's factory has no PDM record; any
// answer but the first button clears the flag, so it is not shown again.
void ShowMemberNotice(const Traits& traits, IDispatch* member, int& showFlag);

// The display name without its last extension.
CString BaseName(const CString& name);

// Item 1 of a collection of the document's referenced documents.
HRESULT FirstReferencedDocument(IDispatch* document, DISPID references, CComPtr<IDispatch>& first);

// Makes sure that a member's factory is known to the PDM: by its key, by
// the file it was saved under earlier in this hand-over (the member's
// reference is re-pointed to that file), or by `registerFactory` (true when
// it registered the factory). kRegistered when the member may go on;
// otherwise kNotRegistered, the notice shown while showFlag is 1, or the
// negative HRESULT of a failed re-pointing.
int EnsureFactoryKnown(const Traits& traits, IDispatch* member, int& showFlag,
                       const std::function<bool(IDispatch* factory)>& registerFactory);

// The standard member's link-name field; without a member folder the
// data-path macro reaches the PDM through one more expansion.
void AddLinkNameField(CStringList& fields, const CString& linkName, bool withoutMemberFolder);
// A field entry in double quotes.
void AddQuotedField(CStringList& fields, const wchar_t* name, const CString& value);

// One registration: the document's PDM record by the family's new-document
// request, then the registered file swapped in.
struct Registration {
  IDispatch* document;
  int kind;
  CString* fileName;
  IDispatch* parent;
  const wchar_t* docType;
  int withDialog;
  // The standard member's extra fields and its standard place.
  CStringList* fields;
  CString memberPath;
  int moved = 0;
  CString linkName;
  int& busy;
};

// Runs the PDM's new-document request inside the window guard and hands the
// new file name to `afterNew` (not called when the PDM gave none): the
// result, 1 when nothing was registered.
int RunNewDocument(Registration& registration, const std::function<int(const CString& newFileName)>& afterNew);

// Replaces the document by the registered file in its parent while the busy
// flag is 1, so that the save events this fires leave the document alone;
// the new document (when one came back) is saved and the old one closed
// without saving. `beforeSave` runs on success, before the save. A failed
// swap leaves the record standing without a document of the add-in: the
// log names it.
bool SwapInRegisteredFile(Registration& registration, const CString& newFileName,
                          const std::function<void(IDispatch* newDocument)>& beforeSave);

// A standard member that lies at its standard place keeps its document:
// its key is found by its link name. Registered also when none is found.
int KeyMemberInPlace(Registration& registration);

// A factory or a custom member takes the PDM's file: a factory's record
// first learns where the factory came from; the new document's properties
// (a factory's part number too) are updated and what it references is
// registered before it is saved.
int SwapInFactoryOrCustomMember(const Traits& traits, Registration& registration, const CString& newFileName);

}  // namespace family
