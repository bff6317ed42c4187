# From KELV_RELEASE_DATE (YYYY-MM-DD): KELV_RELEASE_EPOCH, its midnight UTC in seconds since
# 1970, and KELV_RELEASE_RFC2822, the form Debian changelogs use. Every timestamp that ends up
# in the package is one of these, so a rebuild of the same source gives the same files.
if(NOT KELV_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "KELV_RELEASE_DATE '${KELV_RELEASE_DATE}' is not YYYY-MM-DD")
endif()
set(_year "${CMAKE_MATCH_1}")
set(_month "${CMAKE_MATCH_2}")
set(_day "${CMAKE_MATCH_3}")
# Leading zeros would read as octal in math().
math(EXPR _y "${_year}")
string(REGEX REPLACE "^0" "" _m "${_month}")
string(REGEX REPLACE "^0" "" _d "${_day}")
# Days since 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's days_from_civil).
math(EXPR _y "${_y} - (14 - ${_m}) / 12")
math(EXPR _era "${_y} / 400")
math(EXPR _yoe "${_y} - ${_era} * 400")
math(EXPR _doy "(153 * ((${_m} + 9) % 12) + 2) / 5 + ${_d} - 1")
math(EXPR _doe "${_yoe} * 365 + ${_yoe} / 4 - ${_yoe} / 100 + ${_doy}")
math(EXPR _days "${_era} * 146097 + ${_doe} - 719468")
math(EXPR KELV_RELEASE_EPOCH "${_days} * 86400")
# 1970-01-01 was a Thursday.
math(EXPR _wd "(${_days} + 4) % 7")
set(_wdays "Sun;Mon;Tue;Wed;Thu;Fri;Sat")
list(GET _wdays ${_wd} _wdname)
set(_months "Jan;Feb;Mar;Apr;May;Jun;Jul;Aug;Sep;Oct;Nov;Dec")
math(EXPR _mi "${_m} - 1")
list(GET _months ${_mi} _mname)
set(KELV_RELEASE_RFC2822
  "${_wdname}, ${_day} ${_mname} ${_year} 00:00:00 +0000")
