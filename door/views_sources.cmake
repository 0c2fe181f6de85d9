set(DOOR_VIEW_SOURCES
  views.cc
)
set(DOOR_VIEW_TESTS
)
