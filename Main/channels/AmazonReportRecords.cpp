// The readers of the Reports API's replies, apart from the calls so that they can be built alone. A
// list is read in one pass: a reply may hold many thousands of elements.
#include "Main/channels/AmazonMWSReportsClient.h"

#include <cstdlib>

// Appends to requests without clearing it, so entries the caller already holds stay in front. The
// position in at is carried from one search to the next, and the loop ends when no further element
// is found or when one comes back empty.
void CAmazonMWSReportsClient::ReadReportRequestInfos(std::string reply,
                                                     std::vector<ReportRequestInfo>& requests) {
    size_t at = 0;
    std::string element;
    while (NextXmlElement(reply, at, "ReportRequestInfo", element) && !element.empty()) {
        ReportRequestInfo info;
        info.ReportRequestId = GetXmlElement(element, "ReportRequestId");
        info.ReportType = GetXmlElement(element, "ReportType");
        info.StartDate = ParseIsoTime(GetXmlElement(element, "StartDate"));
        info.EndDate = ParseIsoTime(GetXmlElement(element, "EndDate"));
        info.Scheduled = ParseBool(GetXmlElement(element, "Scheduled"));
        info.SubmittedDate = ParseIsoTime(GetXmlElement(element, "SubmittedDate"));
        info.ReportProcessingStatus = GetXmlElement(element, "ReportProcessingStatus");
        requests.push_back(info);
    }
}

// Works as ReadReportRequestInfos does, on ReportInfo elements: reports is added to, not replaced,
// and an empty element ends the reading.
void CAmazonMWSReportsClient::ReadReportInfos(std::string reply, std::vector<ReportInfo>& reports) {
    size_t at = 0;
    std::string element;
    while (NextXmlElement(reply, at, "ReportInfo", element) && !element.empty()) {
        ReportInfo info;
        info.ReportId = GetXmlElement(element, "ReportId");
        info.ReportType = GetXmlElement(element, "ReportType");
        info.ReportRequestId = GetXmlElement(element, "ReportRequestId");
        info.AvailableDate = ParseIsoTime(GetXmlElement(element, "AvailableDate"));
        info.Acknowledged = ParseBool(GetXmlElement(element, "Acknowledged"));
        reports.push_back(info);
    }
}

// Returns false, with count left as it was, when resultElement is missing or empty in the reply.
// Looking for Count inside that element keeps a Count elsewhere in the reply from being taken.
bool CAmazonMWSReportsClient::ReadCount(std::string reply, const std::string& resultElement, long& count) {
    std::string result = GetXmlElement(reply, resultElement);
    if (result.empty())
        return false;
    // A Count that does not start with a number reads as 0 and still returns true.
    count = std::strtol(GetXmlElement(result, "Count").c_str(), nullptr, 10);
    return true;
}
