/*
 * Writes a recordset as ADO's XML persistence text: a schema block describing each field, then a
 * data block of rows. data_type gives the fixed datatype attributes of the numeric, date, boolean
 * and binary field types. Every other type is written as a string sized by the field's defined
 * size. value_text gives each value's text, and xml_escaped escapes names and values before they
 * go into attributes.
 */
#include "platform/automation/xml_persistence.h"

#include "platform/xml_text.h"

#include <cstdio>

namespace automation {
namespace {

// Null for the types with no fixed entry; the caller then writes a string type with the field's
// defined size as maxLength.
const char* data_type(int field_type) {
    switch (field_type) {
    case kFieldInteger:
        return "dt:type='int' dt:maxLength='4'";
    case kFieldSingle:
        return "dt:type='r4' dt:maxLength='4'";
    case kFieldDouble:
        return "dt:type='float' dt:maxLength='8'";
    case kFieldDate:
        return "dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16'";
    case kFieldBoolean:
        return "dt:type='boolean' dt:maxLength='2'";
    case kFieldLongVarBinary:
        return "dt:type='bin.hex' dt:maxLength='2147483647' rs:long='true'";
    default:
        return nullptr;
    }
}

std::string value_text(const Variant& v) {
    switch (v.kind()) {
    case VariantKind::kLogic:
        return v.to_logic() ? "True" : "False";
    case VariantKind::kDate: {
        // A date-only text of 10 characters gets midnight added, then the character at position 10
        // becomes 'T': "2001-02-03" turns into "2001-02-03T00:00:00".
        std::string iso = iso_date_text(v.to_date());
        if (iso.size() == 10)
            iso += " 00:00:00";
        iso[10] = 'T';
        return iso;
    }
    case VariantKind::kBytes: {
        std::string hex;
        // Two hex digits and the terminator snprintf writes.
        char pair[3];
        for (std::uint8_t b : v.to_bytes()) {
            // Two lowercase digits per byte, so { 0x0A, 0xFF } gives "0aff".
            std::snprintf(pair, sizeof pair, "%02x", b);
            hex += pair;
        }
        return hex;
    }
    default:
        return v.to_text();
    }
}

} // namespace

std::string rowset_xml(const std::vector<Column>& columns,
                       const std::vector<const std::vector<Variant>*>& rows) {
    std::string xml = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
                      "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
                      "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n"
                      "\txmlns:z='#RowsetSchema'>\n"
                      "<s:Schema id='RowsetSchema'>\n"
                      "\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        // The attribute names are positional, from c0; rs:number counts from 1.
        xml += "\t\t<s:AttributeType name='c" + std::to_string(i) + "' rs:name='" +
               platform::xml_escaped(c.name) + "' rs:number='" + std::to_string(i + 1) +
               "' rs:nullable='true' rs:write='true'>\n";
        const char* type = data_type(c.type);
        xml += type != nullptr
                   ? std::string("\t\t\t<s:datatype ") + type + "/>\n"
                   : "\t\t\t<s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='" +
                         std::to_string(c.defined_size) + "'/>\n";
        xml += "\t\t</s:AttributeType>\n";
    }
    xml += "\t\t<s:extends type='rs:rowbase'/>\n\t</s:ElementType>\n</s:Schema>\n<rs:data>\n";
    for (const std::vector<Variant>* row : rows) {
        xml += "\t<z:row";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Each row must hold at least one value per column.
            const Variant& v = (*row)[i];
            if (v.is_null() || v.is_empty())
                continue;
            xml += " c" + std::to_string(i) + "='" + platform::xml_escaped(value_text(v)) + "'";
        }
        xml += "/>\n";
    }
    return xml + "</rs:data>\n</xml>\n";
}

} // namespace automation
