# The page's promotion set, served from the page's folder as promotion/: the documents its
# first document (assets/web/Data.xml) names relative to the page, and their pictures.
set(web_promotion_files "")
file(GLOB_RECURSE web_promotion_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/web/promotion/*")
foreach(source ${web_promotion_sources})
  file(RELATIVE_PATH name "${CMAKE_SOURCE_DIR}/assets/web" "${source}")
  add_custom_command(OUTPUT "${page_dir}/${name}"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${page_dir}/${name}" DEPENDS "${source}")
  list(APPEND web_promotion_files "${page_dir}/${name}")
endforeach()
add_custom_target(shiftbot_page_promotion DEPENDS ${web_promotion_files})
add_dependencies(shiftbot_page shiftbot_page_promotion)
