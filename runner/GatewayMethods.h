// The gateway methods that a scenario's `pdm-request` step can run, one row
// each, kept once and expanded twice: the scenario parser takes the name, the
// argument count and the usage (runner/Scenario.cpp); zeld_pdm_requests
// takes the call and how its result prints (runner/GatewayRunner.cpp).
//
//   ZELD_GATEWAY_METHOD(Name, argument count, printing, "<usage>", (arguments))
//
// The row calls theKestranaApp.Name with the arguments in parentheses, in
// which `a[0]`, `a[1]`, ... are the step's arguments as CString and
// `Number(a[i])` is one read as a whole number; `out` is a text that the
// method fills. Printing: Text (a quoted text), Number, NumberAndOut (the
// number and the out text), Flag (TRUE or FALSE), Char (a quoted
// character) or Nothing (the method answers nothing).
// No include guard: each includer defines the macro, includes the table and
// undefines the macro.

// Locks.
ZELD_GATEWAY_METHOD(LockDocument, 1, Nothing, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(UnlockDocument, 1, Nothing, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(LockDocumentOnOpen, 1, Nothing, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(ForceUnlockDocument, 1, Nothing, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(GetLockUser, 1, Text, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(IsLockAllowed, 0, Flag, "", ())

// Fields, values and names.
ZELD_GATEWAY_METHOD(ChangeField, 3, Number, "<key> <field> <value>", (a[0], a[1], a[2]))
ZELD_GATEWAY_METHOD(GetDocumentValue, 2, Text, "<key> <expression>", (a[0], a[1]))
ZELD_GATEWAY_METHOD(GetPartValue, 2, Text, "<key> <expression>", (a[0], a[1]))
ZELD_GATEWAY_METHOD(GetDocumentName, 1, Text, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(FindKeyByPath, 1, Text, "<path>", (a[0]))
ZELD_GATEWAY_METHOD(FindKeyByLinkName, 1, Text, "<link name>", (a[0]))
ZELD_GATEWAY_METHOD(GetLiteralPrefix, 2, Char, "<folder> <field>", (a[0], a[1]))

// File type and document type settings.
ZELD_GATEWAY_METHOD(GetFileType, 1, Text, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(SetFileType, 2, Nothing, "<key> <file type>", (a[0], a[1]))
ZELD_GATEWAY_METHOD(GetDocTypesForExtension, 1, Text, "<extension>", (a[0]))
ZELD_GATEWAY_METHOD(GetBrowserNamePattern, 1, Text, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(GetBOMDefinitionFile, 1, Text, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(GetNonEditMode, 1, Number, "<document type id>", (a[0]))

// Rights and status.
ZELD_GATEWAY_METHOD(HasWriteRight, 1, Flag, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(HasStaticRight, 2, Flag, "<key> <right>", (a[0], a[1]))
ZELD_GATEWAY_METHOD(IsMarkupGroupMember, 1, Flag, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(IsStatusForNewVersion, 1, Flag, "<key>", (a[0]))

// Revisions and references.
ZELD_GATEWAY_METHOD(FindCurrentRevision, 1, Text, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(GetHighestVersion, 1, Text, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(IsReferenced, 1, Flag, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(ReportObsoleteDocuments, 2, Number, "<key> <on opening 0|1>", (a[0], Number(a[1])))

// Jobs and client utilities.
ZELD_GATEWAY_METHOD(CreateJob, 2, Number, "<job name> <key>", (a[0], a[1]))
ZELD_GATEWAY_METHOD(IsJobServer, 0, Flag, "", ())
ZELD_GATEWAY_METHOD(IsJobServerRunning, 0, Flag, "", ())
ZELD_GATEWAY_METHOD(ShowElementDetails, 1, Number, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(RunSaveCounter, 1, Number, "<path>", (a[0]))
ZELD_GATEWAY_METHOD(RunUpdateProps2, 1, Number, "<path>", (a[0]))
ZELD_GATEWAY_METHOD(NotifySaveFile, 1, Nothing, "<path>", (a[0]))
ZELD_GATEWAY_METHOD(NotifyCloseFile, 1, Nothing, "<path>", (a[0]))

// Texts, symbols, folders and configuration.
ZELD_GATEWAY_METHOD(GetText, 3, Text, "<text id> <evaluate 0|1> <key>", (a[0], Number(a[1]), a[2]))
ZELD_GATEWAY_METHOD(GetSymbol, 1, Text, "<name>", (a[0]))
ZELD_GATEWAY_METHOD(SetSymbol, 2, Nothing, "<name> <value>", (a[0], a[1]))
ZELD_GATEWAY_METHOD(GetWorkspacePath, 0, Text, "", ())
ZELD_GATEWAY_METHOD(GetDataPath, 0, Text, "", ())
ZELD_GATEWAY_METHOD(GetUserId, 0, Text, "", ())
ZELD_GATEWAY_METHOD(GetIniString, 3, Text, "<section> <key> <default>", (a[0], a[1], a[2]))
ZELD_GATEWAY_METHOD(GetIniInt, 3, Number, "<section> <key> <default>", (a[0], a[1], Number(a[2])))

// Structure, bill of materials, registered files and the transfer bracket.
ZELD_GATEWAY_METHOD(BeginDocumentStructure, 1, Number, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(AddDocumentStructureElement, 3, Number, "<parent key> <child key> <count>",
                    (a[0], a[1], Number(a[2])))
ZELD_GATEWAY_METHOD(EndDocumentStructure, 3, Number, "<parent key> <number> <text>", (a[0], Number(a[1]), a[2]))
ZELD_GATEWAY_METHOD(StartBom, 1, Number, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(StartBomElement, 1, Number, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(AddBomElementInfo, 3, Number, "<key> <field> <value>", (a[0], a[1], a[2]))
ZELD_GATEWAY_METHOD(EndBomElement, 2, Number, "<key> <status>", (a[0], Number(a[1])))
ZELD_GATEWAY_METHOD(EndBom, 2, Number, "<key> <status>", (a[0], Number(a[1])))
ZELD_GATEWAY_METHOD(HasPart, 1, Flag, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(FillMissingItemLinkMap, 1, Number, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(RegisterExternBom, 2, Number, "<key> <path>", (a[0], a[1]))
ZELD_GATEWAY_METHOD(AddAttachmentFile, 5, Number, "<key> <path> <start key> <first 0|1> <second 0|1>",
                    (a[0], a[1], a[2], Number(a[3]), Number(a[4])))
ZELD_GATEWAY_METHOD(BeginTransferComponents, 0, Nothing, "", ())
ZELD_GATEWAY_METHOD(EndTransferComponents, 0, Nothing, "", ())

// The PDM client's dialogs, with the designer's answer scripted in the
// fixture; new documents and attachments get no field entries here.
ZELD_GATEWAY_METHOD(NewDocument, 3, NumberAndOut, "<document type> <with dialog 0|1> <file type>",
                    (a[0], out, nullptr, Number(a[1]), a[2]))
ZELD_GATEWAY_METHOD(NewAttachment, 4, NumberAndOut, "<document type> <with dialog 0|1> <file type> <parent key>",
                    (a[0], out, nullptr, Number(a[1]), a[2], a[3]))
ZELD_GATEWAY_METHOD(CopyDocument, 3, NumberAndOut, "<key> <new version 0|1> <with dialog 0|1>",
                    (a[0], Number(a[1]), out, Number(a[2])))
ZELD_GATEWAY_METHOD(SelectDocument, 2, NumberAndOut, "<title> <document types>", (a[0], a[1], out))
ZELD_GATEWAY_METHOD(SelectAttachmentDocument, 3, NumberAndOut, "<title> <document types> <parent key>",
                    (a[0], a[1], out, a[2]))
ZELD_GATEWAY_METHOD(SelectRelatedDrawing, 2, NumberAndOut, "<title> <document types>", (a[0], a[1], out))
ZELD_GATEWAY_METHOD(SelectDocumentFromAll, 2, NumberAndOut, "<title> <document types>", (a[0], a[1], out))
ZELD_GATEWAY_METHOD(OpenChangeDialog, 1, Number, "<key>", (a[0]))
ZELD_GATEWAY_METHOD(SelectItem, 1, NumberAndOut, "<argument>", (a[0], out))
ZELD_GATEWAY_METHOD(OpenMissingItemDialog, 0, Flag, "", ())
