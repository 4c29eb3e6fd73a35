# `nelmo --replay` on small captured sessions, kept in replay/.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/replay)
