#include "Main/import/NativeImportOptions.h"

#include "Common/Helpers/TextHelpers.h"
#include "Main/import/NativeImport.h"

CString NativeOptionValueName(const CString& name, bool cubeCart, long settingsNumber) {
    return AppendIndexIfAbove(CNativeImport::OptionName(name, cubeCart), settingsNumber, 0);
}
