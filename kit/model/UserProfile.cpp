/*
 * Builds a UserProfile from a JSON object. The values come from two levels: most are members of
 * the object itself, while the login mode sits under "extends" and the hobbies, job, birth time
 * and contact one step deeper, under its "profile". fromJsonObject fills a fresh local and returns
 * it by value, so an exception on the way leaves the caller without a half-filled profile.
 */
#include "pellora/UserProfile.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

// The numbers need a start value: birth_time is not assigned at all when "extends" is null, and
// then stays 0.
UserProfile::UserProfile() : companyid(0), regtime(0), birth_time(0) {}
UserProfile::UserProfile(const UserProfile& other) = default;
UserProfile& UserProfile::operator=(const UserProfile& other) = default;
UserProfile::~UserProfile() = default;

UserProfile UserProfile::fromJsonObject(const JsonQtValue& json) {
    UserProfile profile;
    profile.role = textList(json, "role");

    const JsonQtValue extends = getJsonMemberOrNull(json, "extends");
    // A null here skips loginmode and all the details below it; they keep what the constructor
    // gave them.
    if (!extends.isNull()) {
        profile.loginmode = text(extends, "loginmode");
        // Looked up as a view: an "extends" that is not an object fails here.
        const JsonQtValue details = extends["profile"];
        profile.hobbies = textList(details, "hobbies");
        profile.job_title = text(details, "job_title");
        profile.job = text(details, "job");
        profile.birth_time = int64Or(details, "birth_time");
        profile.contact_phone = text(details, "contact_phone");
        profile.contact_name = text(details, "contact_name");
    }

    profile.userid = text(json, "userid");
    profile.email = text(json, "email");
    profile.companyid = int64Or(json, "companyid");
    profile.phonenumber = text(json, "phonenumber");
    profile.status = text(json, "status");
    profile.firstname = text(json, "firstname");
    profile.lastname = text(json, "lastname");
    profile.nickname = text(json, "nickname");
    profile.country = text(json, "country");
    profile.city = text(json, "city");
    profile.province = text(json, "province");
    profile.address = text(json, "address");
    profile.postal = text(json, "postal");
    profile.regtime = int64Or(json, "regtime");
    profile.pic = text(json, "pic");
    profile.sex = text(json, "sex");
    return profile;
}

}  // namespace pellora
